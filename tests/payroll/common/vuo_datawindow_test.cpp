#include "payroll/common/vuo_datawindow.h"

#include <gtest/gtest.h>

#include "host/dw/definition.h"
#include "host/sql/transaction.h"
#include "host/ui/messagebox.h"

namespace paydesk {
namespace {
using host::String;
using host::Value;

std::string source(int thirdTabSequence) {
    return "release 6;\n"
           "datawindow(units=0 color=16777215 processing=1 )\n"
           "header(height=80 )\nsummary(height=0 )\nfooter(height=0 )\ndetail(height=84 )\n"
           "table(column=(type=long name=a dbname=\"a\" )\n"
           " column=(type=char(10) name=b dbname=\"b\" )\n"
           " column=(type=char(10) name=c dbname=\"c\" )\n )\n"
           "column(band=detail id=1 tabsequence=10 x=\"9\" y=\"4\" height=\"76\" width=\"200\" name=a )\n"
           "column(band=detail id=2 tabsequence=20 x=\"220\" y=\"4\" height=\"76\" width=\"200\" name=b )\n"
           "column(band=detail id=3 tabsequence=" +
           std::to_string(thirdTabSequence) + " x=\"440\" y=\"4\" height=\"76\" width=\"200\" name=c )\n";
}

class DataEntry : public ::testing::Test {
protected:
    void SetUp() override {
        boxes = std::make_shared<host::ui::ScriptedDialogs>();
        host::ui::setDialogProvider(boxes);
        obj = host::ClassRegistry::instance().create("vuo_datawindow");
        ASSERT_TRUE(obj);
        dw = static_cast<vuo_datawindow*>(obj.get());
    }
    void load(int thirdTabSequence, int rows) {
        auto def = host::dw::parseDefinition(String(source(thirdTabSequence)));
        ASSERT_TRUE(def.ok());
        dw->engine().setDefinition(def.definition);
        for (int i = 0; i < rows; ++i) dw->engine().insertRow(0);
    }
    void at(long row, int col) {
        dw->engine().setRow(row);
        dw->engine().setColumn(col);
    }
    std::pair<long, int> where() { return {dw->engine().getRow(), dw->engine().getColumn()}; }

    std::shared_ptr<host::ui::ScriptedDialogs> boxes;
    std::shared_ptr<host::PowerObject> obj;
    vuo_datawindow* dw = nullptr;
};

TEST_F(DataEntry, PropertiesOfTheControl) {
    EXPECT_EQ(1641, dw->width());
    EXPECT_EQ(1124, dw->height());
    EXPECT_EQ(10, dw->tabOrder());
    EXPECT_TRUE(dw->property("LiveScroll").toBoolean());
    EXPECT_TRUE(obj->isA("datawindow"));
}

TEST_F(DataEntry, EnterMovesLikeTab) {
    load(30, 2);
    struct Case {
        long row;
        int col;
        long toRow;
        int toCol;
    } cases[] = {
        {1, 1, 1, 2},  // another column: Tab
        {2, 2, 2, 3},  // also in the last row
        {1, 3, 2, 1},  // last column of a row that is not the last: on to the next row
        {2, 3, 2, 1},  // last column of the last row: column 1 of the same row
    };
    for (const auto& c : cases) {
        at(c.row, c.col);
        EXPECT_TRUE(dw->enterKey());
        EXPECT_EQ(std::make_pair(c.toRow, c.toCol), where()) << c.row << "," << c.col;
    }
    EXPECT_EQ(2, dw->engine().rowCount());  // no row was added
}

TEST_F(DataEntry, LastColumnByNumberNotByTabOrder) {
    load(0, 2);  // the highest-numbered column has no tab order
    at(2, 2);
    dw->enterKey();
    EXPECT_EQ(std::make_pair(2L, 2), where());  // Tab from the last tab column of the last row goes nowhere
    at(1, 2);
    dw->enterKey();
    EXPECT_EQ(std::make_pair(2L, 1), where());
}

TEST_F(DataEntry, AValueThatFailsKeepsTheFocusAndNoRowsSendTab) {
    load(30, 1);
    at(1, 1);
    dw->engine().setEditText("not a number");
    EXPECT_EQ(1, obj->triggerEvent("tab_enter").toLong());
    EXPECT_EQ(std::make_pair(1L, 1), where());

    auto empty = host::ClassRegistry::instance().create("vuo_datawindow");
    auto* e = static_cast<vuo_datawindow*>(empty.get());
    e->engine().setDefinition(host::dw::parseDefinition(String(source(30))).definition);
    EXPECT_EQ(1, empty->triggerEvent("tab_enter").toLong());
    EXPECT_EQ(0, e->engine().getColumn());
    EXPECT_EQ(0, e->engine().rowCount());
}

TEST_F(DataEntry, UpdateAsksFirstAndErrorsShowTheDatabaseText) {
    boxes->answers = {1, 2};
    EXPECT_EQ(0, obj->triggerEvent("updatestart").toLong());
    EXPECT_EQ(1, obj->triggerEvent("updatestart").toLong());
    ASSERT_EQ(2u, boxes->boxes.size());
    EXPECT_EQ(String("提示"), boxes->boxes[0].title);
    EXPECT_EQ(String("要更新数据吗?"), boxes->boxes[0].text);
    EXPECT_EQ(host::ui::Icon::Question, boxes->boxes[0].icon);
    EXPECT_EQ(host::ui::Buttons::OKCancel, boxes->boxes[0].buttons);
    EXPECT_EQ(1, boxes->boxes[0].defaultButton);

    host::Args args{Value(uint16_t{1}), Value(String("bad")), Value(String()),   Value(String()),
                    Value(String()),    Value(uint16_t{0}),   Value(int32_t{0}), Value(int32_t{7})};
    obj->triggerEventRef("error", args);
    ASSERT_EQ(3u, boxes->boxes.size());
    EXPECT_EQ(String("错误提示"), boxes->boxes[2].title);
    EXPECT_EQ(0, boxes->boxes[2].text.bytes().rfind(String("数据库错误").bytes(), 0));
    EXPECT_EQ(0, args[6].toLong());  // action untouched
    EXPECT_EQ(7, args[7].toLong());
}

TEST_F(DataEntry, AFailedExpressionReachesTheErrorHandler) {
    // A computed field that divides by zero in row 1, read as dw.Object.per_a[1].
    std::string src = source(30) + "compute(band=detail expression=\"100 / a\" name=per_a )\n";
    auto def = host::dw::parseDefinition(String(src));
    ASSERT_TRUE(def.ok());
    dw->engine().setDefinition(def.definition);
    dw->engine().insertRow(0);
    dw->engine().setItem(1, "a", Value(int32_t{0}));
    auto sqlca = host::sql::createSqlca();
    sqlca->SQLErrText = String("表不存在");
    struct Drop {
        ~Drop() { host::sql::destroySqlca(); }
    } drop;

    // The handler leaves the action alone, so the run-time error follows the box.
    EXPECT_THROW(dw->objectData(1, "per_a"), host::RuntimeError);
    // So does a property expression on an object that does not exist.
    EXPECT_THROW(dw->objectProperty("nosuch.Visible"), host::RuntimeError);
    ASSERT_EQ(2u, boxes->boxes.size());
    for (const auto& box : boxes->boxes) {
        EXPECT_EQ(String("错误提示"), box.title);
        EXPECT_EQ(String("数据库错误表不存在"), box.text);  // sqlca's text, not the event's own
        EXPECT_EQ(host::ui::Icon::Information, box.icon);
    }
}

}  // namespace
}  // namespace paydesk
