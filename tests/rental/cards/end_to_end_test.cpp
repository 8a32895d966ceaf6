// A new shop from its first card type to its first scrapped copy: the type
// set up in the settings window, a card issued on it, a disc rented on the
// card and taken back at the counter, the inquiry window showing the disc,
// the holder, the day's figures and the ranking, and a copy scrapped, every
// step committed as it ends and read back by a connection of its own.
#include <filesystem>

#include "cards_fixture.h"
#include "host/core/datetime.h"
#include "host/dw/control.h"

using cards_test::Rows;
using Texts = std::vector<std::string>;

namespace {

class FreshShop : public cards_test::Cards {
protected:
    void SetUp() override {
        host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{}});
        dir = counter_test::freshFolder("cards_e2e");
        db = dir / "moravine.db";
        std::filesystem::copy_file(counter_test::builtDatabase(), db);
        // The two titles of the shop, as the stock-in leaves them.
        counter_test::run(db,
                          "INSERT INTO cdimformation (id, cdname, cdsort, cdtype, cdorigin, cdnumber, rentnumber, "
                          "totalnumber, cash, cdmark, daima, cddate) VALUES "
                          "('V2', '英雄', '动作片', 'DVD', '国产', 2, 2, 0, 3.00, 'V', 'YX', '2024-03-01'),"
                          "('V3', '大话西游', '喜剧片', 'VCD', '港台', 1, 1, 0, 2.50, 'V', 'DHXY', '2024-03-01');"
                          "UPDATE cdmark SET number = 3 WHERE cdmark = 'V';");
        app = counter_test::startOn(dir);
    }
    // The inquiry window's control `name`, on whichever page holds it.
    host::ui::Control& onPage(const std::string& name) {
        host::ui::Control& c = ctl("w_investigate." + name);
        showPageOf(c);
        return c;
    }
    void pressOnPage(const std::string& name) { drv.click(onPage(name)); }
    void typeOnPage(const std::string& name, const std::string& text) {
        onPage(name);
        retype("w_investigate." + name, text);
    }
    host::dw::DataWindowControl& list(const std::string& name) {
        return dynamic_cast<host::dw::DataWindowControl&>(onPage(name));
    }
    // A list's rows, the named columns as shown text ("NULL" for null).
    Rows shown(const std::string& name, std::initializer_list<const char*> columns) {
        auto& d = list(name);
        Rows out;
        for (long r = 1; r <= d.rowCount(); ++r) {
            std::vector<std::string> row;
            for (const char* col : columns) {
                host::Value v = d.getItem(r, col);
                row.push_back(v.isNull() ? "NULL" : v.toString().toUtf8());
            }
            out.push_back(std::move(row));
        }
        return out;
    }
};

}  // namespace

TEST_F(FreshShop, FromACardTypeToTheInquiryAndAScrappedCopy) {
    ASSERT_EQ(committed("SELECT count(*) FROM carduserinfo"), (Rows{{"0"}}));

    ASSERT_TRUE(openProperties());
    retype("ddlb_cardtype", "学生卡");
    retype("sle_daylimit", "60");
    retype("sle_numberlimit", "10");
    retype("sle_cardnumber", "S");
    retype("sle_cash", "20");
    click("cb_51");
    EXPECT_EQ(committed("SELECT cardtype, daylimit, numberlimit, carnumber, cash FROM cardset WHERE carnumber = 'S'"),
              (Rows{{"学生卡", "60", "10", "S", "20"}}));

    ASSERT_TRUE(openBanka());
    EXPECT_EQ(drv.window("w_properties"), nullptr);
    choose("ddlb_type", "学生卡");
    EXPECT_EQ(text("sle_cardnumber"), "S1");
    drv.type("李同学");
    choose("ddlb_cashpledge", "学生证");
    click("cb_1");
    EXPECT_EQ(committed("SELECT id, username, carddate, enddate, cardkind, rentnumber, remainnumber, money, cdmark "
                        "FROM carduserinfo"),
              (Rows{{"S1", "李同学", "2024-03-15", "2024-05-14", "学生卡", "10", "10", "20", "S"}}));
    EXPECT_EQ(drv.control<host::dw::DataWindowControl>("dw_user")->rowCount(), 1);

    ASSERT_TRUE(openRent());
    choose("ddlb_use", "卡号");
    drv.type(ctl("sle_number"), "S1");
    drv.enter();
    EXPECT_EQ(text("sle_name"), "李同学");
    typeCell(1, "cdid", "v2");
    click("cb_1");
    EXPECT_EQ(committed("SELECT id, cdrentmethod, cashpledge FROM cdrentinfo"), (Rows{{"V2", "S1", "学生证"}}));
    EXPECT_EQ(committed("SELECT remainnumber FROM carduserinfo WHERE id = 'S1'"), (Rows{{"9"}}));

    ASSERT_TRUE(openReturn());
    choose("ddlb_user", "卡号");
    drv.type(ctl("sle_card"), "S1");
    drv.enter();
    ASSERT_EQ(grid("w_return").rowCount(), 1);
    click("cb_1");
    EXPECT_EQ(boxes(), Texts{"ok|添加成功!"});
    EXPECT_EQ(committed("SELECT count(*) FROM cdrentinfo"), (Rows{{"0"}}));
    EXPECT_EQ(committed("SELECT id, cdrentmethod, returndate, money FROM cdreturn"),
              (Rows{{"V2", "S1", "2024-03-15", "3"}}));
    EXPECT_EQ(committed("SELECT rentnumber, totalnumber FROM cdimformation WHERE id = 'V2'"), (Rows{{"2", "1"}}));
    EXPECT_EQ(committed("SELECT remainnumber FROM carduserinfo WHERE id = 'S1'"), (Rows{{"9"}}));
    clearBoxes();

    ASSERT_TRUE(openFunctionWindow("w_investigate"));
    EXPECT_EQ(drv.window("w_return"), nullptr);
    // The disc, found by its serial: both copies back on the shelf, rented once.
    typeOnPage("sle_id", "V2");
    pressOnPage("cb_find");
    EXPECT_EQ(shown("dw_diskinfo", {"id", "cdname", "cdnumber", "rentnumber", "totalnumber"}),
              (Rows{{"V2", "英雄", "2", "2", "1"}}));
    // The holder, found by the card's prefix, and the card's record: one disc returned.
    typeOnPage("sle_1", "S");
    pressOnPage("cb_1");
    EXPECT_EQ(shown("dw_card", {"id", "username", "cardkind", "rentnumber", "remainnumber", "money"}),
              (Rows{{"S1", "李同学", "学生卡", "10", "9", "20"}}));
    {
        // A double click on the card's number in the first row.
        auto& cards = list("dw_card");
        const auto unit = [&](const std::string& what) { return int32_t(std::stol(cards.describe(what).toUtf8())); };
        drv.doubleClickAt(*drv.window("w_investigate"), cards.windowX() + unit("id.x") + 20,
                          cards.windowY() + unit("datawindow.header.height") + unit("id.y") + 20);
    }
    EXPECT_EQ(text("w_investigate.st_shuoming"), "以下是卡号为S1的明细租碟纪录");
    EXPECT_EQ(shown("dw_carddemo", {"cdname", "rentdate", "returndate", "status"}),
              (Rows{{"英雄", "2024-03-15", "2024-03-15", "已归还"}}));
    // The day's figures: one rental returned (3 yuan) and one card sold (20 yuan).
    EXPECT_EQ(text("w_investigate.sle_predate"), "2024/03/15");
    EXPECT_EQ(text("w_investigate.sle_nextdate"), "2024/03/15");
    pressOnPage("cb_tongji");
    const auto figures = [&] {
        std::vector<std::string> out;
        for (const char* f : {"sle_renttotal", "sle_income", "sle_cardincome", "sle_zongshu", "sle_zhangshu",
                              "sle_rent", "sle_remain", "sle_cardnumber", "sle_cardtotal"})
            out.push_back(text("w_investigate." + std::string(f)));
        return out;
    };
    EXPECT_EQ(figures(), (Texts{"1", "23", "20", "2", "3", "0", "3", "1", "1"}));
    EXPECT_EQ(list("dw_1").rowCount(), 0);
    // The ranking: the title rented first, ranked 1.
    EXPECT_EQ(shown("dw_paiming", {"cdname", "totalnumber"}), (Rows{{"英雄", "1"}, {"大话西游", "0"}}));
    EXPECT_EQ(list("dw_paiming").evaluate("paiming", 1).value.toLong(), 1);
    EXPECT_TRUE(boxes().empty());

    // One copy of the title scrapped from the shelf.
    typeOnPage("sle_2", "V2");
    typeOnPage("sle_3", "1");
    typeOnPage("sle_4", "划伤");
    pressOnPage("cb_12");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(text("w_investigate.sle_2"), "");
    EXPECT_EQ(shown("dw_2", {"id", "name", "number", "reason"}), (Rows{{"V2", "英雄", "1", "划伤"}}));
    EXPECT_EQ(committed("SELECT id, name, destroydate, reason, number FROM destroy"),
              (Rows{{"V2", "英雄", "2024-03-15", "划伤", "1"}}));
    // Copies owned and on the shelf down by one, the times rented kept; the other title untouched.
    EXPECT_EQ(committed("SELECT id, cdnumber, rentnumber, totalnumber FROM cdimformation ORDER BY id"),
              (Rows{{"V2", "1", "1", "1"}, {"V3", "1", "1", "0"}}));
    EXPECT_EQ(committed("SELECT count(*) FROM cdrentinfo"), (Rows{{"0"}}));
    pressOnPage("cb_tongji");
    EXPECT_EQ(figures(), (Texts{"1", "23", "20", "2", "2", "0", "2", "1", "1"}));
}
