// The criteria query window driven as a person would, over a list of the
// demo database's salary rows: the columns it offers, the statement OK
// gives back, applied to the list and retrieved, an incomplete row named
// while the window stays open, and values that cannot change the
// statement.
#include "payroll/dwtools/w_query.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/core/message.h"
#include "host/dw/dropdown.h"
#include "host/dw/syntaxfromsql.h"
#include "host/sql/transaction.h"
#include "host/testing/driver.h"
#include "host/ui/controltable.h"
#include "payroll/common/fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;
using paydesk::w_query;

class w_qhost : public ui::Window {
public:
    std::shared_ptr<host::dw::DataWindowControl> dw_1;
};
HOST_REGISTER_CLASS(w_qhost, "window", [](host::ClassBuilder<w_qhost>& c) {
    ui::controlTable(c, {{"Width", 2000}, {"Height", 1200}},
                     {{&w_qhost::dw_1, "datawindow", "dw_1", 20, 20, 1900, 1000, 10}});
});

constexpr const char* kBase =
    "SELECT gzb.ry_id, ryb.ryxm, gzb.hj, gzb.isgive, gzb.dw_id, gzb.ffy FROM gzb, ryb WHERE gzb.ry_id = ryb.ry_id "
    "ORDER BY gzb.ry_id";

class QueryWindow : public paydesk::testing::Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        fs::copy_file(PAYROLL_DATABASE_FILE, dir_ / "payroll.db");
        sqlca_ = host::sql::createSqlca();
        ASSERT_EQ(0, sqlca_->connectFile(dir_ / "payroll.db", host::sql::Profile::payroll()));
        host_ = dynamic_cast<w_qhost*>(drv_.open("w_qhost"));
        ASSERT_NE(host_, nullptr);
        dw_ = host_->dw_1.get();
        ASSERT_EQ(1, dw_->setDataObject("d_query_fixture"));
        dw_->setTransObject(*sqlca_);
        ASSERT_EQ(6, dw_->retrieve());
    }
    void TearDown() override {
        ui::setModalDriver(nullptr);
        ui::closeAllWindows(false);
        host::sql::destroySqlca();
        Scratch::TearDown();
    }
    // Opens the window over the list, runs `body` while it is open, and
    // gives back what it closed with ("" while it is still open after body).
    std::string query(std::function<void(w_query&)> body) {
        ui::setModalDriver([&](ui::Window& w) {
            auto* q = dynamic_cast<w_query*>(&w);
            if (!q || !body) return;
            auto b = std::move(body);
            body = nullptr;
            b(*q);
        });
        host::message().StringParm = "unset";
        ui::OpenWithParm("w_query", Value::object(host_->dw_1), host_);
        ui::setModalDriver(nullptr);
        return host::message().StringParm.toUtf8();
    }
    // A person's entry into a cell of the criteria grid: the text (a list's
    // display text) typed and accepted.
    static int enter(w_query& q, long row, const char* column, const char* text) {
        auto& g = *q.dw_criteria;
        g.setRow(row);
        g.setColumn(column);
        g.setText(String(text));
        return g.acceptText();
    }
    static std::string item(w_query& q, long row, const char* column) {
        Value v = q.dw_criteria->getItem(row, column);
        return v.isNull() ? "null" : v.convertedTo(host::Type::String).toString().toUtf8();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (long r = 1; r <= dw_->rowCount(); ++r) out.push_back(dw_->getItemString(r, "ryxm").toString().toUtf8());
        return out;
    }
    // Applies a statement to the list as the browsing sheet does.
    long apply(const std::string& sql) {
        dw_->setObjectProperty("DataWindow.Table.Select", Value(String(sql)));
        return dw_->retrieve();
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes_->boxes) out.push_back(b.title.toUtf8() + "|" + b.text.toUtf8());
        return out;
    }

    host::testing::Driver drv_;
    std::shared_ptr<host::sql::Transaction> sqlca_;
    w_qhost* host_ = nullptr;
    host::dw::DataWindowControl* dw_ = nullptr;
};

TEST_F(QueryWindow, OffersTheColumnsWithAHeaderAndTakesTheirCodeTables) {
    std::vector<std::string> listed, types;
    std::string codes, units;
    const std::string result = query([&](w_query& q) {
        EXPECT_EQ("条件查询", q.title().toUtf8());
        EXPECT_EQ(1, q.dw_criteria->rowCount());
        std::shared_ptr<host::dw::DataWindowChild> child;
        ASSERT_EQ(1, q.dw_criteria->getChild("column_number", child));
        for (long r = 1; r <= child->rowCount(); ++r)
            listed.push_back(child->getItemString(r, "column_name").toString().toUtf8() + "=" +
                             child->getItem(r, "column_number").convertedTo(host::Type::String).toString().toUtf8());
        for (const auto& t : q.i_asztypes) types.push_back(t.toUtf8());
        // The paid flag's code table, then the unit's drop-down rows, in the value field.
        ASSERT_EQ(1, enter(q, 1, "column_number", "已发"));
        EXPECT_EQ("char(1)", item(q, 1, "column_datatype"));
        codes = q.dw_criteria->describe("value.values").toUtf8();
        ASSERT_EQ(1, enter(q, 1, "column_number", "单位"));
        units = q.dw_criteria->describe("value.values").toUtf8();
        q.cb_1->triggerEvent("clicked");
    });
    EXPECT_EQ("kvq", result);
    // No header for ffy: not offered, not typed; the header's line break is a blank.
    EXPECT_EQ((std::vector<std::string>{"人员代码=1", "姓名=2", "合计  金额=3", "已发=4", "单位=5"}), listed);
    EXPECT_EQ((std::vector<std::string>{"char(12)", "char(20)", "decimal(2)", "char(1)", "char(8)", ""}), types);
    EXPECT_EQ("已发\t1/未发\t0/", codes);
    EXPECT_EQ("县政府办公室\t01010101/县文化馆\t01020101/", units);
}

// The quotes and tildes of a unit's name reach the value field's code table as they are.
TEST_F(QueryWindow, ACodeTableKeepsItsQuotesAndTildes) {
    ASSERT_EQ(0, sqlca_->executeImmediate(String("UPDATE dwb SET dwmc = '县''文化~馆\"' WHERE dw_id = '01020101'")));
    std::shared_ptr<host::dw::DataWindowChild> units;
    ASSERT_EQ(1, dw_->getChild("dw_id", units));
    ASSERT_EQ(2, units->retrieve());
    std::string codes;
    query([&](w_query& q) {
        ASSERT_EQ(1, enter(q, 1, "column_number", "单位"));
        codes = q.dw_criteria->describe("value.values").toUtf8();
        q.cb_1->triggerEvent("clicked");
    });
    EXPECT_EQ("县政府办公室\t01010101/县'文化~馆\"\t01020101/", codes);
}

TEST_F(QueryWindow, OkGivesTheStatementThatTheListRetrieves) {
    const std::string sql = query([&](w_query& q) {
        ASSERT_EQ(1, enter(q, 1, "column_number", "合计  金额"));
        ASSERT_EQ(1, enter(q, 1, "numeric_operators", "大于等于"));
        ASSERT_EQ(1, enter(q, 1, "value", " 1500 "));
        // A join on the last row brings the next row.
        ASSERT_EQ(1, enter(q, 1, "join_operator", "并且"));
        ASSERT_EQ(2, q.dw_criteria->rowCount());
        ASSERT_EQ(1, enter(q, 2, "column_number", "单位"));
        ASSERT_EQ(1, enter(q, 2, "string_operators", "等于"));
        ASSERT_EQ(1, enter(q, 2, "value", "县政府办公室"));
        EXPECT_EQ("01010101", item(q, 2, "value"));
        ASSERT_EQ(1, enter(q, 2, "join_operator", "或者"));
        ASSERT_EQ(3, q.dw_criteria->rowCount());
        // The empty row the join made is left out.
        q.cb_find->triggerEvent("clicked");
    });
    EXPECT_EQ(
        "SELECT gzb.ry_id, ryb.ryxm, gzb.hj, gzb.isgive, gzb.dw_id, gzb.ffy FROM gzb, ryb WHERE (gzb.ry_id = "
        "ryb.ry_id) AND ((gzb.hj >= 1500) AND (gzb.dw_id = '01010101')) ORDER BY gzb.ry_id",
        sql);
    EXPECT_EQ(2, apply(sql)) << sqlca_->SQLErrText.toUtf8();
    EXPECT_EQ((std::vector<std::string>{"王建国", "李秀英"}), names());
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(QueryWindow, ALikeAndAnApostropheStayValues) {
    struct Case {
        const char* op;
        const char* value;
        const char* condition;
        std::vector<std::string> rows;
    } cases[] = {
        {"相似", "建", "(ryb.ryxm LIKE '%建%')", {"王建国"}},
        {"不相似", "%文%", "(ryb.ryxm NOT LIKE '%文%')", {"王建国", "李秀英", "张志明", "刘海燕", "陈立新"}},
        // A value written to end the literal and add a condition of its own finds nobody.
        {"等于", "x' OR '1'='1", "(ryb.ryxm = 'x'' OR ''1''=''1')", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        dw_->setObjectProperty("DataWindow.Table.Select", Value(String(kBase)));
        const std::string sql = query([&](w_query& q) {
            ASSERT_EQ(1, enter(q, 1, "column_number", "姓名"));
            ASSERT_EQ(1, enter(q, 1, "string_operators", c.op));
            ASSERT_EQ(1, enter(q, 1, "value", c.value));
            q.cb_find->triggerEvent("clicked");
        });
        const std::string where = "WHERE (gzb.ry_id = ryb.ry_id) AND (" + std::string(c.condition) + ") ORDER BY";
        EXPECT_NE(std::string::npos, sql.find(where)) << sql;
        EXPECT_EQ(static_cast<long>(c.rows.size()), apply(sql)) << sqlca_->SQLErrText.toUtf8();
        EXPECT_EQ(c.rows, names());
    }
}

TEST_F(QueryWindow, ADateIsCompared) {
    // A list made at run time over a table with a date column.
    ASSERT_EQ(0, sqlca_->executeImmediate(String("CREATE TABLE pay_days (ry_id VARCHAR(12), ffrq DATE)")));
    ASSERT_EQ(0, sqlca_->executeImmediate(String(
                     "INSERT INTO pay_days VALUES ('1', '2002-03-05'), ('2', '2002-03-20'), ('3', '2002-04-02')")));
    String error;
    const String syntax = host::dw::syntaxFromSql(*sqlca_, String("SELECT ry_id, ffrq FROM pay_days ORDER BY ry_id"),
                                                  String("style(type=grid)"), error);
    ASSERT_EQ(1, dw_->create(syntax, error)) << error.toUtf8();
    dw_->setTransObject(*sqlca_);
    std::string type;
    const std::string sql = query([&](w_query& q) {
        ASSERT_EQ(1, enter(q, 1, "column_number", "Ffrq"));
        type = item(q, 1, "column_datatype");
        ASSERT_EQ(1, enter(q, 1, "datetime_operators", "大于等于"));
        ASSERT_EQ(1, enter(q, 1, "datetime_value", "2002-03-20"));
        q.cb_find->triggerEvent("clicked");
    });
    EXPECT_EQ("date", type);
    EXPECT_EQ("SELECT ry_id, ffrq FROM pay_days WHERE (pay_days.ffrq >= '2002-03-20') ORDER BY ry_id", sql);
    EXPECT_EQ(2, apply(sql)) << sqlca_->SQLErrText.toUtf8();
}

TEST_F(QueryWindow, AnIncompleteRowIsNamedAndTheWindowStaysOpen) {
    bool open = false;
    const std::string result = query([&](w_query& q) {
        // Row 1 complete, row 2 empty (skipped), row 3 with a column but no operator.
        ASSERT_EQ(1, enter(q, 1, "column_number", "姓名"));
        ASSERT_EQ(1, enter(q, 1, "string_operators", "等于"));
        ASSERT_EQ(1, enter(q, 1, "value", "王建国"));
        ASSERT_EQ(1, enter(q, 1, "join_operator", "并且"));
        q.dw_criteria->insertRow(0);
        ASSERT_EQ(3, q.dw_criteria->rowCount());
        ASSERT_EQ(1, enter(q, 3, "column_number", "合计  金额"));
        ASSERT_EQ(1, enter(q, 3, "value", "100"));
        q.cb_find->triggerEvent("clicked");
        open = q.isOpen();
        EXPECT_EQ(3, q.dw_criteria->getRow());
        // Completed, it goes through; the empty row between stays out of it.
        ASSERT_EQ(1, enter(q, 3, "numeric_operators", "大于"));
        q.cb_find->triggerEvent("clicked");
    });
    EXPECT_TRUE(open);
    EXPECT_EQ((std::vector<std::string>{"提示|第3行条件不完整:请选择条件并输入值,或清空这一行。"}), boxTexts());
    EXPECT_NE(std::string::npos, result.find("AND ((ryb.ryxm = '王建国') AND (gzb.hj > 100))")) << result;
}

TEST_F(QueryWindow, RowsAndValuesAsTheyAreEdited) {
    const std::string result = query([&](w_query& q) {
        auto& g = *q.dw_criteria;
        // A value that is no number is refused for a numeric column, before it is stored.
        ASSERT_EQ(1, enter(q, 1, "column_number", "合计  金额"));
        EXPECT_EQ(-1, enter(q, 1, "value", "1500 OR 1=1"));
        g.setText(String(""));
        EXPECT_EQ("null", item(q, 1, "value"));
        // A join chosen before a column brings no row; the blank join on
        // the first of three rows takes the second away.
        g.reset();
        g.insertRow(0);
        ASSERT_EQ(1, enter(q, 1, "join_operator", "并且"));
        EXPECT_EQ(1, g.rowCount());
        ASSERT_EQ(1, enter(q, 1, "column_number", "姓名"));
        ASSERT_EQ(1, enter(q, 1, "join_operator", "或者"));
        ASSERT_EQ(2, g.rowCount());
        ASSERT_EQ(1, enter(q, 2, "column_number", "已发"));
        ASSERT_EQ(1, enter(q, 2, "join_operator", "并且"));
        ASSERT_EQ(3, g.rowCount());
        ASSERT_EQ(1, enter(q, 3, "column_number", "单位"));
        ASSERT_EQ(1, enter(q, 1, "join_operator", " "));
        ASSERT_EQ(2, g.rowCount());
        EXPECT_EQ("5", item(q, 2, "column_number"));
        // A column index outside the list leaves the row untyped.
        g.insertRow(0);
        g.setRow(3);
        g.setColumn("column_number");
        for (const char* k : {"6", "99", "0", "-1"}) EXPECT_EQ(0, q.dw_criteria_itemchanged(3, Value(), String(k)));
        EXPECT_EQ("null", item(q, 3, "column_datatype"));
        q.cb_1->triggerEvent("clicked");
    });
    EXPECT_EQ("kvq", result);
    ASSERT_EQ(1u, boxes_->boxes.size());
}

}  // namespace
