// The disc search of the rental window.
#include "counter_fixture.h"
#include "host/ui/controls.h"

using counter_test::Counter;
using counter_test::Rows;
using Texts = std::vector<std::string>;

class Search : public Counter {
protected:
    void search(const std::string& keyword, long row = 1) {
        drv.control<host::ui::SingleLineEdit>("sle_search")->setText(host::String(keyword));
        grid().setRow(row);
        click("cb_search");
    }
    Texts choices() {
        Texts out;
        for (long i = 1; !grid().getValue("cdname", i).empty(); ++i) {
            std::string v = grid().getValue("cdname", i).toUtf8();
            out.push_back(v.substr(0, v.find('\t')));
        }
        return out;
    }
};

struct NoMatchCase {
    const char* keyword;
    const char* box;
};
class SearchRefusals : public Search, public ::testing::WithParamInterface<NoMatchCase> {};

TEST_P(SearchRefusals, ShowTheirMessageAndLeaveTheRows) {
    ASSERT_TRUE(openRent());
    typeCell(1, "cdid", "V002");
    clearBoxes();
    search(GetParam().keyword);
    EXPECT_EQ(boxes(), Texts{GetParam().box});
    EXPECT_EQ(serials()[0], "V002");
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchRefusals,
                         ::testing::Values(NoMatchCase{"", "提示|请输入关键字"},
                                           // Blanks are searched for as they are.
                                           NoMatchCase{"  ", "提示|对不起!没有符合条件的影碟!"},
                                           NoMatchCase{"无此片", "提示|对不起!没有符合条件的影碟!"}));

TEST_F(Search, MatchesByNameOrSearchCodeFillTheRowAndTheChoiceList) {
    counter_test::run(db,
                      "INSERT INTO cdimformation (id, cdname, cdnumber, rentnumber, cash, daima) VALUES "
                      "('V007', 'AB故事', 1, 1, 2, 'ABGS'), ('V008', '木兰', 1, 1, 2, 'MLAB');");
    ASSERT_TRUE(openRent());
    search("英雄", 3);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(serials()[2], "V001");
    EXPECT_EQ(grid().getItemString(3, "cdname").toString().toUtf8(), "英雄");
    EXPECT_EQ(grid().getItemString(3, "cdactor").toString().toUtf8(), "李连杰");
    EXPECT_EQ(grid().getItemNumber(3, "cdcash").toDouble(), 2.5);
    // Every name found, in fetch order (the list keeps no gap before the first).
    EXPECT_EQ(choices(), (Texts{"英雄", "英雄本色", "英雄"}));

    search("AB", 4);
    EXPECT_EQ(serials()[3], "V007");
    EXPECT_EQ(choices(), (Texts{"AB故事", "木兰"}));
}

TEST_F(Search, AScrappedOrRentedOutFirstMatchIsNotPlaced) {
    ASSERT_TRUE(openRent());
    search("报废");
    EXPECT_EQ(boxes(), Texts{"提示|对不起!此影碟已报废!"});
    EXPECT_EQ(serials()[0], "");
    clearBoxes();
    search("JGL");
    EXPECT_EQ(boxes(), Texts{"提示|对不起!此影碟已出租!"});
    EXPECT_EQ(serials()[0], "");
    EXPECT_EQ(choices(), (Texts{"借光了"}));
}

TEST_F(Search, AFirstMatchAlreadyListedIsRentedOnce) {
    ASSERT_TRUE(openRent());
    typeCell(1, "cdid", "V001");
    search("YX", 2);
    EXPECT_EQ(serials()[1], "V001");
    choose("ddlb_cashpledge", "现金");
    click("cb_1");
    EXPECT_EQ(committed("SELECT id FROM cdrentinfo"), (Rows{{"V001"}}));
    EXPECT_EQ(committed("SELECT rentnumber FROM cdimformation WHERE id = 'V001'"), (Rows{{"2"}}));
}
