#include <gtest/gtest.h>

#include <map>

#include "dwtest.h"

namespace {

using host::String;
using host::Type;
using host::Value;
using host::dw::ColumnSpec;
using host::dw::DataWindow;

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A rental grid: serial, name, price; a handler that looks the serial up
// in a small catalogue and refuses a disc by deleting its own row.
struct RentalGrid {
    struct Disc {
        const char* name;
        int copies, onShelf;
    };
    std::map<std::string, Disc> catalogue = {{"A001", {"英雄", 2, 1}},
                                             {"A002", {"无间道", 0, 0}},
                                             {"A003", {"花样年华", 1, 0}},
                                             {"A004", {"卧虎藏龙", 3, 2}}};
    dwtest::Dialogs dialogs;
    std::shared_ptr<dwtest::t_dw> ctl = dwtest::makeControl("t_dw");
    DataWindow dw;

    RentalGrid() {
        dw.setColumns({ColumnSpec::make("cdid", Type::String, 10), ColumnSpec::make("cdname", Type::String, 20),
                       ColumnSpec::make("cdcash", Type::Decimal, 30)});
        dw.setEventTarget(ctl.get());
        for (int i = 0; i < 13; ++i) dw.insertRow(0);
        ctl->onItemChanged = [this](int32_t row, const std::string&, const String&) { return lookup(row); };
    }

    void refuse(const char* text) { host::ui::MessageBox("提示", text); }

    int32_t lookup(long r) {
        dw.acceptText();  // the pending edit into the row
        Value serial = dw.getItemString(r, "cdid");
        if (serial.isNull()) {
            refuse("对不起!没有这个编号的影碟!");
            dw.deleteRow(r);
            dw.insertRow(0);
            return 0;
        }
        std::string s = upper(serial.toString().bytes());
        auto it = catalogue.find(s);
        if (it == catalogue.end()) {
            refuse("对不起!没有这个编号的影碟!");
            dw.deleteRow(r);
            dw.insertRow(0);
            return 0;
        }
        if (it->second.copies < 1) {
            refuse("对不起!此影碟已报废!");
            dw.deleteRow(r);
            return 0;
        }
        if (it->second.onShelf < 1) {
            refuse("对不起!此影碟已出租!");
            dw.deleteRow(r);
            return 0;
        }
        for (long i = 1; i <= dw.rowCount(); ++i) {
            Value other = dw.getItemString(i, "cdid");
            if (i != dw.getRow() && !other.isNull() && upper(other.toString().bytes()) == s) {
                refuse("对不起!你已经选择了!");
                dw.deleteRow(r);
                return 0;
            }
        }
        dw.setItem(r, "cdid", Value(String::fromBytes(s)));
        dw.setItem(r, "cdname", Value(String(it->second.name)));
        dw.setItem(r, "cdcash", Value(host::Decimal(3)));
        return 0;
    }

    std::string cell(long row, const char* col) {
        Value v = dw.getItem(row, col);
        return v.isNull() ? "null" : v.toString().toUtf8();
    }
    std::string lastBox() { return dialogs.boxes->boxes.empty() ? "" : dialogs.boxes->boxes.back().text.toUtf8(); }
};

// Each refusal, typed into row 2 below a filled row 1 and left by Enter or
// Tab: the row counts of the failure table, the message, and the pending
// text never lands in the row that moved up.
TEST(DataWindowEdit, ItemChangedThatDeletesItsOwnRow) {
    struct Case {
        const char* serial;
        const char* message;
        long rows;
    };
    std::vector<Case> cases = {
        {"zz99", "对不起!没有这个编号的影碟!", 13},
        {"a002", "对不起!此影碟已报废!", 12},
        {"A003", "对不起!此影碟已出租!", 12},
        {"a001", "对不起!你已经选择了!", 12},
    };
    for (bool byTab : {false, true}) {
        for (auto& c : cases) {
            RentalGrid g;
            g.dw.setEditText("a001");
            g.dw.keyEnter();
            ASSERT_EQ(g.cell(1, "cdid"), "A001");
            ASSERT_EQ(g.dw.getRow(), 2);
            g.dw.setItem(3, "cdname", Value("marker"));  // the row that moves up on a refusal
            g.dw.setEditText(c.serial);
            if (byTab)
                g.dw.keyTab();
            else
                g.dw.keyEnter();
            std::string what = std::string(c.serial) + (byTab ? " tab" : " enter");
            EXPECT_EQ(g.lastBox(), c.message) << what;
            EXPECT_EQ(g.dw.rowCount(), c.rows) << what;
            EXPECT_EQ(g.dw.getRow(), 2) << what;  // the focus stays where the refused disc was
            EXPECT_EQ(g.dw.getColumn(), 1) << what;
            EXPECT_EQ(g.cell(1, "cdid"), "A001") << what;
            EXPECT_EQ(g.cell(2, "cdid"), "null") << what;  // the moved-up row is untouched
            EXPECT_EQ(g.cell(2, "cdname"), "marker") << what;
            EXPECT_FALSE(g.dw.editPending()) << what;
            EXPECT_EQ(g.dw.getText(), String()) << what;
            EXPECT_EQ(g.ctl->only("itemchanged").size(), 2u) << what;
        }
    }
}

TEST(DataWindowEdit, RefusalInTheLastRowAndAcceptedDiscs) {
    RentalGrid g;
    g.dw.scrollToRow(13);
    g.dw.setEditText("A002");
    g.dw.keyEnter();
    EXPECT_EQ(g.dw.rowCount(), 12);
    EXPECT_EQ(g.dw.getRow(), 12);
    g.dw.setEditText("a004");
    g.dw.keyEnter();
    EXPECT_EQ(g.cell(12, "cdid"), "A004");
    EXPECT_EQ(g.cell(12, "cdname"), "卧虎藏龙");
    EXPECT_EQ(g.dw.getRow(), 12);  // Enter on the last row stays there
}

// Enter: the bound user event first; 1 keeps the default from running.
TEST(DataWindowKeys, EnterWithAndWithoutSuppressingUserEvent) {
    for (int suppress : {0, 1}) {
        auto ctl = dwtest::makeControl("t_dw_enter");
        DataWindow dw;
        dw.setColumns({ColumnSpec::make("a", Type::String, 10), ColumnSpec::make("b", Type::String, 20)});
        dw.setEventTarget(ctl.get());
        dw.insertRow(0);
        dw.insertRow(0);
        dw.setColumn("b");
        ctl->onEnter = [&] {
            // Runs before the edit is accepted.
            EXPECT_TRUE(dw.getItem(1, "b").isNull());
            EXPECT_EQ(dw.getText(), String("typed"));
            return suppress;
        };
        ctl->log.clear();
        dw.setEditText("typed");
        dw.keyEnter();
        EXPECT_EQ(ctl->log.front(), "ue_enter");
        if (suppress) {
            EXPECT_EQ(dw.getRow(), 1);
            EXPECT_TRUE(dw.editPending());
            EXPECT_TRUE(ctl->only("itemchanged").empty());
        } else {
            EXPECT_EQ(dw.getRow(), 2);
            EXPECT_EQ(dw.getColumn(), 2);
            EXPECT_EQ(dw.getItemString(1, "b").toString(), String("typed"));
        }
    }
}

// Tab follows the tab order, skips columns without one and wraps to the
// next row; the key-down message does the same.
TEST(DataWindowKeys, TabOrderAndWrap) {
    auto ctl = dwtest::makeControl("t_dw");
    DataWindow dw;
    dw.setColumns({ColumnSpec::make("a", Type::String, 20), ColumnSpec::make("b", Type::String, 0),
                   ColumnSpec::make("c", Type::String, 10)});
    dw.setEventTarget(ctl.get());
    dw.insertRow(0);
    dw.insertRow(0);
    struct Step {
        bool message;
        long row;
        int col;
    };
    EXPECT_EQ(dw.getColumn(), 3);  // first in tab order
    std::vector<Step> steps = {{false, 1, 1}, {true, 2, 3}, {true, 2, 1}, {false, 2, 1}};
    for (auto& s : steps) {
        if (s.message)
            dw.keyDownMessage(9);
        else
            dw.keyTab();
        EXPECT_EQ(dw.getRow(), s.row);
        EXPECT_EQ(dw.getColumn(), s.col);
    }
    dw.keyTab(true);
    EXPECT_EQ(dw.getColumn(), 3);
    // A rejected value keeps the focus.
    ctl->onItemChanged = [](int32_t, const std::string&, const String&) { return 1; };
    ctl->onItemError = [](int32_t, const std::string&, const String&) { return 1; };
    dw.setEditText("no");
    dw.keyTab();
    EXPECT_EQ(dw.getRow(), 2);
    EXPECT_EQ(dw.getColumn(), 3);
    EXPECT_EQ(dw.getText(), String("no"));
}

}  // namespace
