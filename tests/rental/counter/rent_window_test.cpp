// The rental window: opening, the disc and card look-ups, Enter, the mode
// switch, reset, delete and exit.
#include "counter_fixture.h"
#include "host/sql/transaction.h"
#include "host/ui/controls.h"

using counter_test::Counter;
using counter_test::Rows;
using Texts = std::vector<std::string>;

namespace {
std::vector<std::string> items(host::ui::ListControl& l) {
    std::vector<std::string> out;
    for (const auto& s : l.items()) out.push_back(s.toUtf8());
    return out;
}
}  // namespace

class RentWindow : public Counter {};

TEST_F(RentWindow, OpensInCasualModeWithThirteenRowsTheSequenceTodayAndThePledgeKinds) {
    setSequence("7");
    counter_test::run(db, "INSERT INTO cashpledge VALUES (NULL), ('');");
    ASSERT_TRUE(openRent());
    EXPECT_EQ(app->wrent, 1);
    EXPECT_EQ(grid().rowCount(), 13);
    EXPECT_EQ(text("sle_number"), "7");
    EXPECT_FALSE(ctl("sle_number").enabled());
    EXPECT_EQ(text("ddlb_use"), "散租");
    EXPECT_EQ(text("sle_date"), "2024/03/15");
    EXPECT_EQ(text("sle_pawn"), "1");
    EXPECT_FALSE(ctl("sle_name").enabled());
    EXPECT_FALSE(ctl("sle_remain").enabled());
    auto& pledge = *drv.control<host::ui::ListControl>("ddlb_cashpledge");
    // Sorted, without the null and empty kinds.
    EXPECT_EQ(items(pledge).size(), 3u);
    // Opening again (the reset) does not repeat the kinds.
    click("cb_reset");
    EXPECT_EQ(items(pledge).size(), 3u);
    EXPECT_EQ(app->rent_sequence.toUtf8(), "7");
}

TEST_F(RentWindow, WithoutTheIniEntryTheNumberIsOneBlank) {
    ASSERT_TRUE(openRent());
    EXPECT_EQ(text("sle_number"), " ");
}

TEST_F(RentWindow, OpeningClosesTheReturnWindow) {
    ASSERT_TRUE(openReturn());
    ASSERT_TRUE(openRent());
    EXPECT_EQ(app->wreturn, 0);
    EXPECT_EQ(drv.window("w_return"), nullptr);
    EXPECT_EQ(app->wrent, 1);
}

struct DiscCase {
    const char* typed;
    const char* box;  // "" when accepted
    long rowsAfter;
    const char* serialInRow1;
};

class DiscLookup : public Counter, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(DiscLookup, TypedSerialIsCheckedInOrder) {
    const DiscCase& c = GetParam();
    ASSERT_TRUE(openRent());
    typeCell(1, "cdid", c.typed);
    if (*c.box)
        EXPECT_EQ(boxes(), Texts{std::string("提示|") + c.box});
    else
        EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(grid().rowCount(), c.rowsAfter);
    EXPECT_EQ(serials()[0], c.serialInRow1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscLookup,
                         ::testing::Values(DiscCase{"V001", "", 13, "V001"},
                                           // Stored and looked up in upper case.
                                           DiscCase{"v002", "", 13, "V002"},
                                           // Not in the catalogue: the row goes and an empty one comes at the end.
                                           DiscCase{"X999", "对不起!没有这个编号的影碟!", 13, ""},
                                           // Blanks stay part of the serial.
                                           DiscCase{" V001", "对不起!没有这个编号的影碟!", 13, ""},
                                           DiscCase{"V004", "对不起!此影碟已报废!", 12, ""},
                                           DiscCase{"V005", "对不起!此影碟已出租!", 12, ""}));

TEST_F(RentWindow, ASerialAlreadyListedIsRefusedButItsOwnRowTakesItAgain) {
    ASSERT_TRUE(openRent());
    typeCell(1, "cdid", "V001");
    typeCell(2, "cdid", "V001");
    EXPECT_EQ(boxes(), Texts{"提示|对不起!你已经选择了!"});
    EXPECT_EQ(grid().rowCount(), 12);
    clearBoxes();
    // Typing the same serial into its own row fills it again.
    grid().setItem(1, "cdname", host::Value("?"));
    typeCell(1, "cdid", "V002");
    typeCell(1, "cdid", "V001");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(grid().getItemString(1, "cdname").toString().toUtf8(), "英雄");
    EXPECT_EQ(grid().getItemNumber(1, "cdcash").toDouble(), 2.5);
    EXPECT_EQ(grid().getItemString(1, "cddirector").toString().toUtf8(), "张艺谋");
}

TEST_F(RentWindow, ANameBringsADiscOnlyInARowThatHasASerial) {
    ASSERT_TRUE(openRent());
    // A fresh row: refused as not in the catalogue.
    typeCell(1, "cdname", "大话西游");
    EXPECT_EQ(boxes(), Texts{"提示|对不起!没有这个编号的影碟!"});
    clearBoxes();
    // A row appended by Enter (serial the empty text) finds the disc by name.
    long last = grid().rowCount();
    grid().setFocus();
    grid().setRow(last);
    grid().setColumn("cdid");
    drv.enter();
    ASSERT_EQ(grid().rowCount(), last + 1);
    EXPECT_EQ(serials().back(), "''");
    typeCell(last + 1, "cdname", "大话西游");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(serials().back(), "V002");
    // Over the name of a filled row: the first disc of that name takes it.
    typeCell(1, "cdid", "V003");
    grid().setRow(1);
    grid().setColumn("cdname");
    grid().setText("英雄");
    grid().acceptText();
    EXPECT_EQ(serials()[0], "V001");
}

TEST_F(RentWindow, EnterAppendsARowOnlyOnTheLastRow) {
    ASSERT_TRUE(openRent());
    grid().setFocus();
    grid().setRow(5);
    drv.enter();
    EXPECT_EQ(grid().rowCount(), 13);
    grid().setRow(13);
    drv.enter();
    EXPECT_EQ(grid().rowCount(), 14);
    EXPECT_EQ(serials()[13], "''");
}

TEST_F(RentWindow, CardLookUpFillsTheHolderAndStartsTheGridAfresh) {
    ASSERT_TRUE(openRent());
    typeCell(1, "cdid", "V001");
    choose("ddlb_use", "卡号");
    EXPECT_TRUE(ctl("sle_number").enabled());
    EXPECT_EQ(text("sle_number"), "");
    EXPECT_EQ(text("sle_pawn"), "");
    EXPECT_FALSE(ctl("sle_pawn").enabled());
    EXPECT_FALSE(ctl("ddlb_cashpledge").enabled());
    EXPECT_EQ(serials()[0], "V001");  // the grid waits for a card
    EXPECT_EQ(drv.focusName(), "sle_number");

    drv.type(ctl("sle_number"), "K999");
    drv.enter();
    EXPECT_EQ(boxes(), Texts{"提示|对不起!没有这个卡号!"});
    EXPECT_EQ(serials()[0], "V001");
    EXPECT_EQ(text("sle_name"), "");

    clearBoxes();
    auto& number = *drv.control<host::ui::SingleLineEdit>("sle_number");
    number.setText("");
    drv.type(number, "K001");
    drv.enter();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(grid().rowCount(), 4);
    EXPECT_EQ(serials()[0], "");
    EXPECT_EQ(text("sle_name"), "张三");
    EXPECT_EQ(text("sle_remain"), "10");
    EXPECT_EQ(drv.focusName(), "dw_rent");
}

TEST_F(RentWindow, BackToCasualReopensAndResetInCardModeKeepsTheFieldsDisabled) {
    ASSERT_TRUE(openRent());
    setSequence("12");
    choose("ddlb_use", "卡号");
    drv.type(ctl("sle_number"), "K001");
    drv.enter();
    click("cb_reset");
    EXPECT_EQ(text("ddlb_use"), "散租");
    EXPECT_EQ(text("sle_number"), "12");
    EXPECT_EQ(text("sle_pawn"), "1");
    EXPECT_EQ(text("sle_name"), "");
    EXPECT_EQ(text("sle_remain"), "");
    EXPECT_FALSE(ctl("ddlb_cashpledge").enabled());
    EXPECT_FALSE(ctl("sle_pawn").enabled());
    EXPECT_EQ(grid().rowCount(), 13);

    choose("ddlb_use", "卡号");
    choose("ddlb_use", "散租");
    EXPECT_TRUE(ctl("ddlb_cashpledge").enabled());
    EXPECT_TRUE(ctl("sle_pawn").enabled());
    EXPECT_EQ(text("sle_pawn"), "1");
    EXPECT_EQ(drv.focusName(), "ddlb_cashpledge");
}

TEST_F(RentWindow, DeleteRemovesTheCurrentRowAndAppendsAnEmptyOne) {
    ASSERT_TRUE(openRent());
    typeCell(1, "cdid", "V001");
    typeCell(2, "cdid", "V002");
    grid().setRow(1);
    click("cb_3");
    EXPECT_EQ(grid().rowCount(), 13);
    EXPECT_EQ(serials()[0], "V002");
    // An empty grid: nothing to remove, one row appended.
    grid().reset();
    click("cb_3");
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(RentWindow, EnterInThePledgeListAndQuantityMovesOn) {
    ASSERT_TRUE(openRent());
    ctl("ddlb_cashpledge").setFocus();
    drv.enter();
    EXPECT_EQ(drv.focusName(), "sle_pawn");
    auto& pawn = *drv.control<host::ui::SingleLineEdit>("sle_pawn");
    EXPECT_EQ(pawn.SelectedLength(), 1);
    drv.enter();
    EXPECT_EQ(drv.focusName(), "dw_rent");
}

TEST_F(RentWindow, ExitRollsBackWhatIsPendingAndCloses) {
    ASSERT_TRUE(openRent());
    host::sql::sqlca().execute("INSERT INTO cdtype (cdtype) VALUES ('LD')");
    click("cb_2");
    EXPECT_EQ(drv.window("w_rent"), nullptr);
    EXPECT_EQ(app->wrent, 0);
    EXPECT_EQ(pending("SELECT count(*) FROM cdtype WHERE cdtype = 'LD'"), (Rows{{"0"}}));
}
