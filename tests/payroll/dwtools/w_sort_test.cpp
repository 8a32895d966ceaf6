// The display-order editor on the demo database: each level's parent list
// and grids, rows moved and saved as positions, a save that stays pending
// in sqlca, a failing UPDATE that undoes only this save, a level that
// cannot be built, and a parent id that is no plain code.
#include "payroll/dwtools/w_sort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/sql/transaction.h"
#include "host/testing/driver.h"
#include "payroll/common/fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;
using paydesk::w_sort;

class SortWindow : public paydesk::testing::Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        db_ = dir_ / "payroll.db";
        fs::copy_file(PAYROLL_DATABASE_FILE, db_);
        sqlca_ = host::sql::createSqlca();
        ASSERT_EQ(0, sqlca_->connectFile(db_, host::sql::Profile::payroll()));
        other_ = std::make_shared<host::sql::Transaction>();
        ASSERT_EQ(0, other_->connectFile(db_, host::sql::Profile::payroll()));
    }
    void TearDown() override {
        ui::closeAllWindows(false);
        other_->disconnect();
        sqlca_->rollback();
        host::sql::destroySqlca();
        Scratch::TearDown();
    }
    void exec(const std::string& sql) {
        ASSERT_EQ(0, sqlca_->executeImmediate(String(sql))) << sql << ": " << sqlca_->SQLErrText.toUtf8();
    }
    w_sort* open() {
        auto* w = dynamic_cast<w_sort*>(drv_.open("w_sort"));
        drv_.run();
        return w;
    }
    // "id=sortno" of a table's rows in id order, as a transaction sees them.
    static std::vector<std::string> order(host::sql::Transaction& t, const std::string& table, const std::string& id) {
        std::vector<std::string> out;
        t.declare("sortrows", String("SELECT " + id + ", sortno FROM " + table + " ORDER BY " + id));
        EXPECT_EQ(0, t.open("sortrows")) << t.SQLErrText.toUtf8();
        Value a{String()}, b{String()};
        while (t.fetch("sortrows", {&a, &b}) == 0) out.push_back(a.toString().toUtf8() + "=" + b.toString().toUtf8());
        t.close("sortrows");
        return out;
    }
    static std::vector<std::string> column(host::dw::DataWindow& dw, int col) {
        std::vector<std::string> out;
        for (long r = 1; r <= dw.rowCount(); ++r)
            out.push_back(dw.getItem(r, col).convertedTo(host::Type::String).toString().toUtf8());
        return out;
    }
    static std::vector<std::string> items(ui::ListControl& l) {
        std::vector<std::string> out;
        for (const auto& i : l.items()) out.push_back(i.toUtf8());
        return out;
    }
    static void doubleClick(host::dw::DataWindowControl& dw, long row) {
        dw.triggerEvent("doubleclicked", {Value(int16_t{0}), Value(int16_t{0}), Value(int32_t(row)), Value()});
    }
    void page(w_sort& w, int index) {
        ASSERT_EQ(1, w.tab_1->SelectTab(index));
        drv_.run();
    }
    void parent(w_sort& w, int index) {
        w.ddlb_1->choose(index);
        drv_.run();
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes_->boxes) out.push_back(b.title.toUtf8() + "|" + b.text.toUtf8());
        return out;
    }

    host::testing::Driver drv_;
    fs::path db_;
    std::shared_ptr<host::sql::Transaction> sqlca_, other_;
};

TEST_F(SortWindow, EachLevelListsItsParentsAndRows) {
    auto* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ("排序", w->title().toUtf8());
    EXPECT_NE(nullptr, w->uo_statusbar);
    // Level 1 at once: every class, no parent list.
    EXPECT_EQ(1, w->ii_tab_index);
    EXPECT_TRUE(w->ddlb_1->items().empty());
    EXPECT_EQ((std::vector<std::string>{"财政拨款"}), column(*w->dw_1, 1));
    EXPECT_EQ(0, w->dw_2->rowCount());
    struct Case {
        int page;
        std::vector<std::string> parents;
        int chosen;
        std::vector<std::string> rows;  // ids
    } cases[] = {
        {2, {"财政拨款"}, 1, {"0101", "0102"}},
        {3, {"行政运行", "事业运行"}, 1, {"010101", "010102"}},
        // Items of the same position keep the database's order.
        {4, {"一般行政管理", "文化事业", "机关服务"}, 2, {"01020101"}},
        {5, {"县政府办公室", "县文化馆"}, 2, {"010201010001", "010201010002", "010201010003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        page(*w, c.page);
        EXPECT_EQ(c.page, w->ii_tab_index);
        EXPECT_EQ(c.parents, items(*w->ddlb_1));
        EXPECT_EQ(0, w->dw_1->rowCount());
        parent(*w, c.chosen);
        EXPECT_EQ(c.rows, column(*w->dw_1, 2));
    }
    // Persons who are not active appear nowhere.
    exec("UPDATE ryb SET sx = '0' WHERE ry_id = '010201010002'");
    parent(*w, 2);
    EXPECT_EQ((std::vector<std::string>{"010201010001", "010201010003"}), column(*w->dw_1, 2));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(SortWindow, SavedPositionsWaitInTheTransaction) {
    auto* w = open();
    ASSERT_NE(w, nullptr);
    page(*w, 3);
    parent(*w, 1);
    // 机关服务 first, then 一般行政管理; one moved back goes to the end of the left grid.
    doubleClick(*w->dw_1, 2);
    doubleClick(*w->dw_1, 1);
    EXPECT_EQ((std::vector<std::string>{"010102", "010101"}), column(*w->dw_2, 2));
    doubleClick(*w->dw_2, 2);
    EXPECT_EQ((std::vector<std::string>{"010101"}), column(*w->dw_1, 2));
    doubleClick(*w->dw_1, 1);
    doubleClick(*w->dw_1, 0);  // the header: nothing
    drv_.click(*w->cb_1);
    EXPECT_EQ((std::vector<std::string>{"用户信息|排序成功!"}), boxTexts());
    const std::vector<std::string> saved{"010101=2", "010102=1", "010201=1"},
        before{"010101=1", "010102=2", "010201=1"};
    EXPECT_EQ(saved, order(*sqlca_, "kmx", "kmx_id"));
    EXPECT_EQ(before, order(*other_, "kmx", "kmx_id"));
    // The rows stay where they are; closing commits nothing.
    EXPECT_EQ(2, w->dw_2->rowCount());
    drv_.click(*w->cb_2);
    EXPECT_EQ(nullptr, drv_.window("w_sort"));
    EXPECT_EQ(before, order(*other_, "kmx", "kmx_id"));
    ASSERT_EQ(0, sqlca_->commit());
    EXPECT_EQ(saved, order(*other_, "kmx", "kmx_id"));
}

TEST_F(SortWindow, EnterMovesConsecutiveRows) {
    auto* w = open();
    ASSERT_NE(w, nullptr);
    page(*w, 5);
    parent(*w, 1);
    w->dw_1->setFocus();
    ASSERT_EQ(1, w->dw_1->setRow(1));
    for (int i = 0; i < 4; ++i) {  // the fourth finds no row left
        w->dw_1->keyEnter();
        drv_.run();
    }
    EXPECT_EQ((std::vector<std::string>{"010101010001", "010101010002", "010101010003"}), column(*w->dw_2, 2));
    EXPECT_EQ(0, w->dw_1->rowCount());
}

TEST_F(SortWindow, AFailingUpdateUndoesOnlyThisSave) {
    exec(
        "CREATE TRIGGER ryb_refuse BEFORE UPDATE OF sortno ON ryb WHEN NEW.ry_id = '010101010001' "
        "BEGIN SELECT RAISE(ABORT, 'ryb refuses the order'); END");
    ASSERT_EQ(0, sqlca_->commit());
    // Another window's work, pending in sqlca.
    exec("UPDATE kml SET kmlmc = '财政拨款资金' WHERE kml_id = '01'");
    auto* w = open();
    ASSERT_NE(w, nullptr);
    page(*w, 5);
    parent(*w, 1);
    doubleClick(*w->dw_1, 3);
    doubleClick(*w->dw_1, 2);
    doubleClick(*w->dw_1, 1);  // the person the trigger refuses, third
    drv_.click(*w->cb_1);
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_EQ("错误|ryb refuses the order", boxTexts()[0]);
    // The two updates before the failure are undone, the other work stays pending.
    const std::vector<std::string> before{"010101010001=1", "010101010002=2", "010101010003=3",
                                          "010201010001=4", "010201010002=5", "010201010003=6"};
    EXPECT_EQ(before, order(*sqlca_, "ryb", "ry_id"));
    Value v{String()};
    ASSERT_EQ(0, sqlca_->selectInto(String("SELECT kmlmc FROM kml WHERE kml_id = '01'"), {}, {&v}));
    EXPECT_EQ("财政拨款资金", v.toString().toUtf8());
    ASSERT_EQ(0, other_->selectInto(String("SELECT kmlmc FROM kml WHERE kml_id = '01'"), {}, {&v}));
    EXPECT_EQ("财政拨款", v.toString().toUtf8());
    // Without the refused person the save goes through.
    doubleClick(*w->dw_2, 3);
    drv_.click(*w->cb_1);
    EXPECT_EQ("用户信息|排序成功!", boxTexts().back());
    EXPECT_EQ((std::vector<std::string>{"010101010001=1", "010101010002=2", "010101010003=1", "010201010001=4",
                                        "010201010002=5", "010201010003=6"}),
              order(*sqlca_, "ryb", "ry_id"));
}

TEST_F(SortWindow, ALevelThatCannotBeBuiltCannotBeSaved) {
    auto* w = open();
    ASSERT_NE(w, nullptr);
    page(*w, 2);
    parent(*w, 1);
    doubleClick(*w->dw_1, 1);
    ASSERT_EQ(1, w->dw_2->rowCount());
    exec("ALTER TABLE kmx RENAME TO kmx_gone");
    page(*w, 3);
    EXPECT_EQ((std::vector<std::string>{"错误|syntaxfrom 错误!"}), boxTexts());
    EXPECT_FALSE(w->levelBuilt());
    EXPECT_TRUE(w->ddlb_1->items().empty());
    EXPECT_EQ(0, w->dw_1->rowCount());
    EXPECT_EQ(0, w->dw_2->rowCount());
    drv_.click(*w->cb_1);
    EXPECT_EQ("提示|这一级的列表未能建立,不能保存!", boxTexts().back());
    EXPECT_EQ((std::vector<std::string>{"0101=1", "0102=2"}), order(*sqlca_, "kmk", "kmk_id"));
    // A level built again may be saved again.
    page(*w, 2);
    EXPECT_TRUE(w->levelBuilt());
}

TEST_F(SortWindow, AParentIdIsAValueOfTheFilter) {
    // Ids are codes; one with an apostrophe and a tilde stays one value.
    exec("INSERT INTO kml (kml_id, kmlmc, sortno) VALUES ('~''', '其他', 2)");
    exec("INSERT INTO kmk (kmk_id, kmkmc, sortno, kml_id) VALUES ('0901', '其他一', 1, '~''')");
    exec("INSERT INTO kmk (kmk_id, kmkmc, sortno, kml_id) VALUES ('0902', '其他二', 2, '~'' OR 1=1')");
    auto* w = open();
    ASSERT_NE(w, nullptr);
    page(*w, 2);
    ASSERT_EQ((std::vector<std::string>{"财政拨款", "其他"}), items(*w->ddlb_1));
    parent(*w, 2);
    EXPECT_EQ((std::vector<std::string>{"0901"}), column(*w->dw_1, 2));
    parent(*w, 1);
    EXPECT_EQ((std::vector<std::string>{"0101", "0102"}), column(*w->dw_1, 2));
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace
