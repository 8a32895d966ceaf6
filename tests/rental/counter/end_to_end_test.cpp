// The whole counter on a fresh shop: the application starts on its working
// folder, rents three discs against a pledge and two on a card, takes them
// back by serial and by card, and every table ends as it should.
#include <stdlib.h>

#include "counter_fixture.h"
#include "host/core/application.h"
#include "host/core/datetime.h"
#include "host/sql/transaction.h"
#include "host/ui/controls.h"
#include "host/win32/paths.h"
#include "host/win32/profile.h"
#include "host/win32/registry.h"
#include "rental/shell/settings.h"

namespace fs = std::filesystem;
using counter_test::Rows;

namespace {

const char* const kTables[] = {"cardset",  "carduserinfo", "cashpledge", "cdimformation", "cdmark",
                               "cdorigin", "cdrentinfo",   "cdreturn",   "cdsort",        "cdtype",
                               "destroy",  "sys_login",    "tongji",     "word",          "yingwen"};

std::map<std::string, Rows> everyTable(const fs::path& db) {
    std::map<std::string, Rows> all;
    for (const char* t : kTables)
        all[t] = counter_test::committed(db, std::string("SELECT * FROM ") + t + " ORDER BY rowid");
    return all;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        root = counter_test::freshFolder("e2e");
        for (const char* sub : {"data", "config", "runtime", "shop"}) fs::create_directories(root / sub);
        fs::permissions(root / "runtime", fs::perms::owner_all);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        host::win32::resetPathSettings();
        host::win32::installPathResolver();
        host::win32::Registry::instance().open(root / "registry.ini");
        host::win32::Registry::instance().setLocalMachineReadOnly(false);
        rental::setSettingsFile(root / "config" / "discrent.ini");
        oldCwd = fs::current_path();
        shop = root / "shop";
        db = shop / "moravine.db";
        fs::copy_file(counter_test::builtDatabase(), db);
        // The shop's stock and one membership card, as the stock-in and card windows leave them.
        counter_test::run(db, counter_test::kFixtureRows);
        fs::current_path(shop);
        host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{9, 30, 0}});
        // The main window, where the shell does not provide one yet.
        auto& classes = host::ClassRegistry::instance();
        if (!classes.find("w_main")) {
            host::ClassInfo frame = *classes.find("w_counter_frame");
            frame.name = "w_main";
            classes.add(std::move(frame));
        }
    }
    void TearDown() override {
        host::ui::closeAllWindows();
        host::Application::setCurrent(nullptr);
        host::sql::destroySqlca();
        host::Clock::reset();
        fs::current_path(oldCwd);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    host::ui::Window* open(const char* name) {
        auto w = host::ui::Open(name, host::ui::openWindowNamed("w_main").get());
        drv.run();
        return w.get();
    }
    template <class T = host::ui::Control>
    T& ctl(host::ui::Window* w, const char* name) {
        return *dynamic_cast<T*>(w->findControl(name));
    }
    void typeDisc(host::ui::Window* w, long row, const char* serial) {
        auto& g = ctl<host::dw::DataWindowControl>(w, "dw_rent");
        g.setFocus();
        g.setRow(row);
        g.setColumn("cdid");
        drv.type(serial);
        drv.tab();
    }

    fs::path root, shop, db, oldCwd;
    host::testing::Driver drv;
};

}  // namespace

TEST_F(EndToEnd, RentAgainstAPledgeAndOnACardThenReturnEverything) {
    const auto before = everyTable(db);
    ASSERT_TRUE(drv.start("music"));
    ASSERT_TRUE(host::sql::sqlca().isConnected()) << host::sql::sqlca().SQLErrText.toUtf8();
    ASSERT_NE(host::ui::openWindowNamed("w_main"), nullptr);

    // Three discs against an identity card.
    auto* rent = open("w_rent");
    ASSERT_NE(rent, nullptr);
    EXPECT_EQ(host::testing::Driver::text(ctl(rent, "sle_number")), " ");
    for (long r = 1; const char* d : {"V001", "v002", "V003"}) typeDisc(rent, r++, d);
    drv.choose(ctl<host::ui::ListControl>(rent, "ddlb_cashpledge"), "身份证");
    drv.click(ctl(rent, "cb_1"));
    // Two on card K001.
    drv.choose(ctl<host::ui::ListControl>(rent, "ddlb_use"), "卡号");
    drv.type(ctl(rent, "sle_number"), "K001");
    drv.enter();
    typeDisc(rent, 1, "D001");
    typeDisc(rent, 2, "V001");
    drv.click(ctl(rent, "cb_1"));
    EXPECT_TRUE(drv.boxes().empty()) << drv.boxTexts().front();
    EXPECT_EQ(
        counter_test::committed(db, "SELECT rentnumber, id, cdrentmethod FROM cdrentinfo ORDER BY rowid"),
        (Rows{
            {"0", "V001", "0"}, {"0", "V002", "0"}, {"0", "V003", "0"}, {"1", "D001", "K001"}, {"2", "V001", "K001"}}));
    EXPECT_EQ(host::win32::readProfileValue(shop / "user.ini", "rent_number", "number").value_or(""), "1");
    EXPECT_EQ(counter_test::committed(db,
                                      "SELECT id, rentnumber, totalnumber FROM cdimformation "
                                      "WHERE id IN ('V001', 'V002', 'V003', 'D001') ORDER BY id"),
              (Rows{{"D001", "0", "1"}, {"V001", "1", "2"}, {"V002", "1", "6"}, {"V003", "0", "1"}}));
    drv.click(ctl(rent, "cb_2"));

    // The pledge rental comes back by one of its serials, the card's discs by the card.
    auto* back = open("w_return");
    ASSERT_NE(back, nullptr);
    drv.type(ctl(back, "sle_card"), "V002");
    drv.enter();
    EXPECT_EQ(ctl<host::dw::DataWindowControl>(back, "dw_return").rowCount(), 3);
    drv.click(ctl(back, "cb_1"));
    drv.choose(ctl<host::ui::ListControl>(back, "ddlb_user"), "卡号");
    drv.type(ctl(back, "sle_card"), "K001");
    drv.enter();
    EXPECT_EQ(ctl<host::dw::DataWindowControl>(back, "dw_return").rowCount(), 2);
    drv.click(ctl(back, "cb_1"));
    drv.click(ctl(back, "cb_2"));
    EXPECT_TRUE(drv.boxes().empty());

    // Every table: the open rentals gone into the history, each copy back on
    // the shelf with one rental more, the card two rentals down, nothing else changed.
    auto after = everyTable(db);
    EXPECT_EQ(after["cdrentinfo"], Rows{});
    EXPECT_EQ(counter_test::committed(db,
                                      "SELECT id, cdrentmethod, rentdate, rentuser, cashpledge, rentnumber, "
                                      "returndate, returnname, money FROM cdreturn ORDER BY rowid"),
              (Rows{{"V001", "0", "2024-03-15", "0", "身份证", "1", "2024-03-15", "英雄", "2.5"},
                    {"V002", "0", "2024-03-15", "0", "身份证", "1", "2024-03-15", "大话西游", "3"},
                    {"V003", "0", "2024-03-15", "0", "身份证", "1", "2024-03-15", "英雄本色", "4"},
                    {"D001", "K001", "2024-03-15", "1", "身份证", "50", "2024-03-15", "英雄", "5"},
                    {"V001", "K001", "2024-03-15", "2", "身份证", "50", "2024-03-15", "英雄", "2.5"}}));
    EXPECT_EQ(counter_test::committed(db,
                                      "SELECT id, cdnumber, rentnumber, totalnumber FROM cdimformation "
                                      "ORDER BY id"),
              (Rows{{"D001", "1", "1", "1"},
                    {"V001", "3", "3", "2"},
                    {"V002", "2", "2", "6"},
                    {"V003", "1", "1", "1"},
                    {"V004", "0", "0", "9"},
                    {"V005", "2", "0", "4"}}));
    EXPECT_EQ(counter_test::committed(db, "SELECT id, remainnumber FROM carduserinfo ORDER BY id"),
              (Rows{{"K001", "8"}, {"K002", "10"}, {"K003", "2"}, {"K004", "0"}, {"K005", "NULL"}}));
    for (const char* t : kTables) {
        std::string name = t;
        if (name == "cdrentinfo" || name == "cdreturn" || name == "cdimformation" || name == "carduserinfo") continue;
        EXPECT_EQ(after[name], before.at(name)) << name;
    }
}
