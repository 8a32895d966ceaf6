// A database that fails under the windows: a look-up that fails says so
// with the database's own words and changes nothing, and a cursor that
// fails half-way ends its loop.
#include <gmock/gmock.h>

#include "counter_fixture.h"
#include "host/sql/transaction.h"
#include "host/ui/controls.h"

using counter_test::Counter;
using counter_test::Rows;
using ::testing::HasSubstr;
using ::testing::Not;
using Texts = std::vector<std::string>;

namespace {
// The second row of a view fails to compute.
const char* const kFailingPledges = R"SQL(
ALTER TABLE cashpledge RENAME TO cashpledge_rows;
CREATE VIEW cashpledge AS SELECT CASE WHEN rowid = 2 THEN abs(-9223372036854775808) ELSE cashpledge END
  AS cashpledge FROM cashpledge_rows;
)SQL";
const char* const kFailingCatalogue = R"SQL(
ALTER TABLE cdimformation RENAME TO catalogue_rows;
CREATE VIEW cdimformation AS SELECT id, cdname, cdsort, cdtype, cdorigin, cdactor, cddirector, cdnumber,
  rentnumber, totalnumber, daima,
  CASE WHEN id = 'V003' THEN abs(-9223372036854775808) ELSE cash END AS cash FROM catalogue_rows;
)SQL";
const char* const kFailingOpenRentals = R"SQL(
INSERT INTO cdrentinfo (rentnumber, cdcash, id, cdrentmethod, rentdate) VALUES
  (7, 1, 'V001', '0', '2024-03-01'), (8, 1, 'V001', '0', '2024-03-02'), (9, 1, 'V001', '0', '2024-03-03');
ALTER TABLE cdrentinfo RENAME TO open_rows;
CREATE VIEW cdrentinfo AS SELECT CASE WHEN rentnumber = 8 THEN abs(-9223372036854775808) ELSE rentnumber END
  AS rentnumber, cdcash, id, cdrentmethod, rentdate, cashpledge, cdrentname FROM open_rows;
)SQL";
}  // namespace

class DatabaseErrors : public Counter {
protected:
    std::string onlyBox() { return boxes().size() == 1 ? boxes()[0] : "boxes: " + std::to_string(boxes().size()); }
};

TEST_F(DatabaseErrors, APledgeListThatFailsHalfWayEndsTheLoop) {
    counter_test::run(db, kFailingPledges);
    ASSERT_TRUE(openRent());
    EXPECT_THAT(onlyBox(), HasSubstr("overflow"));
    EXPECT_EQ(drv.control<host::ui::ListControl>("ddlb_cashpledge")->TotalItems(), 1);
}

TEST_F(DatabaseErrors, ASearchThatFailsHalfWayEndsAndPlacesNothing) {
    counter_test::run(db, kFailingCatalogue);
    ASSERT_TRUE(openRent());
    drv.control<host::ui::SingleLineEdit>("sle_search")->setText("英雄");
    grid().setRow(1);
    click("cb_search");
    EXPECT_THAT(onlyBox(), HasSubstr("overflow"));
    EXPECT_EQ(serials()[0], "");
}

TEST_F(DatabaseErrors, CollectingTheRentalsOfADiscStopsAtAFailedFetch) {
    counter_test::run(db, kFailingOpenRentals);
    ASSERT_TRUE(openReturn());
    drv.type(ctl("sle_card"), "V001");
    drv.enter();
    EXPECT_THAT(onlyBox(), HasSubstr("overflow"));
    EXPECT_EQ(grid("w_return").rowCount(), 0);
}

// Each look-up with its table gone: the database's error, not the
// window's "not found".
TEST_F(DatabaseErrors, ACardLookUpThatFailsIsNoUnknownCard) {
    ASSERT_TRUE(openRent());
    typeCell(1, "cdid", "V001");
    counter_test::run(db, "ALTER TABLE carduserinfo RENAME TO cards_elsewhere;");
    choose("ddlb_use", "卡号");
    drv.type(ctl("sle_number"), "K001");
    drv.enter();
    EXPECT_THAT(onlyBox(), HasSubstr("carduserinfo"));
    EXPECT_EQ(serials()[0], "V001");
    clearBoxes();
    click("cb_1");
    EXPECT_THAT(onlyBox(), AllOf(HasSubstr("carduserinfo"), Not(HasSubstr("卡号不对"))));
    EXPECT_EQ(committed("SELECT count(*) FROM cdrentinfo"), (Rows{{"0"}}));
}

TEST_F(DatabaseErrors, ADiscLookUpThatFailsKeepsTheRow) {
    ASSERT_TRUE(openRent());
    counter_test::run(db, "ALTER TABLE cdimformation RENAME TO catalogue_elsewhere;");
    typeCell(1, "cdid", "V001");
    EXPECT_THAT(onlyBox(), AllOf(HasSubstr("cdimformation"), Not(HasSubstr("报废"))));
    EXPECT_EQ(grid().rowCount(), 13);
    EXPECT_EQ(serials()[0], "V001");
}

TEST_F(DatabaseErrors, ReturnLookUpsThatFailAreNoEmptyAnswers) {
    counter_test::run(db,
                      "INSERT INTO cdrentinfo (rentnumber, cdcash, id, cdrentmethod, rentdate) "
                      "VALUES (1, 50, 'V001', 'K001', '2024-03-01');");
    ASSERT_TRUE(openReturn());
    choose("ddlb_user", "卡号");
    drv.type(ctl("sle_card"), "K001");
    drv.enter();
    ASSERT_EQ(grid("w_return").rowCount(), 1);
    // The rent price cannot be read: nothing of the return is written.
    counter_test::run(db, "ALTER TABLE cdimformation RENAME TO catalogue_elsewhere;");
    click("cb_1");
    EXPECT_THAT(onlyBox(), HasSubstr("cdimformation"));
    EXPECT_EQ(committed("SELECT count(*) FROM cdreturn"), (Rows{{"0"}}));
    EXPECT_EQ(committed("SELECT count(*) FROM cdrentinfo"), (Rows{{"1"}}));
    clearBoxes();
    // The failed button left its (empty) transaction open: change the schema through sqlca.
    ASSERT_EQ(host::sql::sqlca().executeImmediate("ALTER TABLE cdrentinfo RENAME TO open_elsewhere"), 0);
    drv.type(ctl("sle_card"), "");
    drv.enter();
    EXPECT_THAT(onlyBox(), AllOf(HasSubstr("cdrentinfo"), Not(HasSubstr("您没有租碟"))));
    clearBoxes();
    choose("ddlb_user", "散租");
    drv.type(ctl("sle_card"), "V001");
    drv.enter();
    EXPECT_THAT(onlyBox(), AllOf(HasSubstr("cdrentinfo"), Not(HasSubstr("没有出租"))));
}
