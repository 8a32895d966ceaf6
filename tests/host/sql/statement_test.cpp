// The prepared-statement layer that the DataWindow engine builds on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "fixture.h"
#include "host/sql/sqltext.h"

namespace host::sql::testing {
namespace {

using Statements = SqlTest;

TEST(ColumnTypes, DeclaredTypesGiveKindsAndSizes) {
    struct Case {
        const char* decl;
        ColumnKind kind;
        int length, precision, scale;
    };
    const Case cases[] = {
        {"INTEGER", ColumnKind::Integer, 0, 0, -1},
        {"smallint", ColumnKind::Integer, 0, 0, -1},
        {"DECIMAL(10,2)", ColumnKind::Decimal, 0, 10, 2},
        {"numeric(12, 4)", ColumnKind::Decimal, 0, 12, 4},
        {"DECIMAL(8)", ColumnKind::Decimal, 0, 8, 0},
        {"DECIMAL", ColumnKind::Decimal, 0, 0, -1},
        {"VARCHAR(20)", ColumnKind::Text, 20, 0, -1},
        {"TEXT", ColumnKind::Text, 0, 0, -1},
        {"DATE", ColumnKind::Date, 0, 0, -1},
        {"DATETIME", ColumnKind::DateTime, 0, 0, -1},
        {"TIMESTAMP", ColumnKind::DateTime, 0, 0, -1},
        {"TIME", ColumnKind::Time, 0, 0, -1},
        {"REAL", ColumnKind::Number, 0, 0, -1},
        {"DOUBLE PRECISION", ColumnKind::Number, 0, 0, -1},
        {"BLOB", ColumnKind::Blob, 0, 0, -1},
        {"", ColumnKind::Unknown, 0, 0, -1},
    };
    for (const auto& c : cases) {
        auto t = ColumnType::fromDeclared(c.decl);
        EXPECT_EQ(c.kind, t.kind) << c.decl;
        EXPECT_EQ(c.length, t.length) << c.decl;
        EXPECT_EQ(c.precision, t.precision) << c.decl;
        EXPECT_EQ(c.scale, t.scale) << c.decl;
    }
}

TEST(SqlText, PlaceholdersAndTargets) {
    auto p = text::numberPlaceholders("SELECT ':x' FROM t WHERE a = :s AND b = ? -- :c\n AND c = :S AND d = :w.text");
    EXPECT_EQ("SELECT ':x' FROM t WHERE a = ?1 AND b = ?2 -- :c\n AND c = ?1 AND d = ?3", p.sql);
    EXPECT_EQ((std::vector<std::string>{"s", "?", "w.text"}), p.names);
    auto t = text::parameterTargets(
        "UPDATE cd SET rentnumber = ?1, cash = ?2 WHERE id = ?3 AND ?4 < x.cddate AND cdname LIKE ?5", 5);
    EXPECT_EQ("rentnumber", t.parameters[0].column);
    EXPECT_EQ("cash", t.parameters[1].column);
    EXPECT_EQ("id", t.parameters[2].column);
    EXPECT_EQ("cddate", t.parameters[3].column);
    EXPECT_EQ("cdname", t.parameters[4].column);
    auto ins = text::parameterTargets("INSERT INTO cd (id, cash, cddate) VALUES (?1, ?2 + 1, ?3)", 3);
    EXPECT_EQ("id", ins.parameters[0].column);
    EXPECT_EQ("", ins.parameters[1].column);  // an expression: nothing to coerce to
    EXPECT_EQ("cddate", ins.parameters[2].column);
    EXPECT_EQ("cd", ins.parameters[2].table);
}

TEST_F(Statements, ColumnsKeysAndRowidsForRetrieveAndUpdate) {
    auto& tx = connected();
    auto st = tx.prepare(
        "SELECT c.id, c.cash, c.cddate, c.rowid, c.rentnumber * 2 AS twice FROM cd c "
        "WHERE c.id >= :as_from ORDER BY c.id");
    ASSERT_TRUE(st) << tx.SQLErrText.toUtf8();
    ASSERT_EQ(5, st->columnCount());
    EXPECT_EQ("id", st->column(0).name);
    EXPECT_EQ("cd", st->column(0).table);
    EXPECT_EQ(ColumnKind::Text, st->column(0).type.kind);
    EXPECT_EQ(ColumnKind::Decimal, st->column(1).type.kind);
    EXPECT_EQ(2, st->column(1).type.scale);
    EXPECT_EQ(ColumnKind::Date, st->column(2).type.kind);
    EXPECT_EQ(ColumnKind::Integer, st->column(3).type.kind);
    EXPECT_EQ(ColumnKind::Unknown, st->column(4).type.kind);
    EXPECT_EQ(4, st->columnIndex("TWICE"));
    EXPECT_EQ(1, st->parameterCount());
    EXPECT_EQ("as_from", st->parameterName(1));
    EXPECT_EQ(ColumnKind::Text, st->parameterTarget(1).kind);
    ASSERT_TRUE(st->bind(1, Value("B")));
    ASSERT_EQ(Statement::Step::Row, st->step());
    EXPECT_EQ("B2", st->value(0).toString().toUtf8());
    EXPECT_TRUE(st->value(1).isNull());
    EXPECT_EQ(Type::Decimal, st->value(1).type());
    int64_t rowid = st->value(3).toLongLong();
    ASSERT_EQ(Statement::Step::Row, st->step());
    EXPECT_EQ((Date{2003, 5, 2}), st->value(2).toDate());
    EXPECT_EQ(140000, st->value(4).toLong());
    EXPECT_EQ(Statement::Step::Done, st->step());

    EXPECT_EQ((std::vector<std::string>{"id"}), tx.connection()->primaryKey("CD"));
    EXPECT_TRUE(tx.connection()->primaryKey("note").empty());  // rows named by rowid
    EXPECT_EQ(7u, tx.connection()->tableColumns("cd").size());
    EXPECT_TRUE(tx.connection()->tableColumns("nowhere").empty());

    // An update by rowid, as the DataWindow writes a row of a table without a key.
    auto up = tx.prepare("UPDATE cd SET cdname = :n WHERE rowid = :r");
    ASSERT_TRUE(up);
    up->bind(1, Value("改名"));
    up->bind(2, Value(rowid));
    ASSERT_EQ(Statement::Step::Done, up->step());
    EXPECT_EQ(1, up->changes());
    EXPECT_TRUE(tx.connection()->inTransaction());  // AutoCommit off: pending
    ASSERT_EQ(0, tx.commit());
    EXPECT_EQ("改名", committed("SELECT cdname FROM cd WHERE id = 'B2'"));

    auto bad = tx.prepare("SELECT * FROM nowhere");
    EXPECT_FALSE(bad);
    EXPECT_EQ(-1, tx.SQLCode);
    EXPECT_FALSE(tx.prepare("SELECT 1; SELECT 2"));
}

// A floating amount read into a decimal column is rounded to the column's
// places exactly as the decimal's own rounding does, halves included, and
// valueOf() what stored() read gives what valueAs() gives.
TEST_F(Statements, FloatingAmountsRoundToTheColumnsPlacesAsTheDecimalDoes) {
    auto& tx = connected();
    ASSERT_EQ(0, tx.executeImmediate("CREATE TABLE amounts (a DECIMAL(10,2), b DECIMAL(12,4))"));
    auto ins = tx.prepare("INSERT INTO amounts VALUES (?, ?)");
    ASSERT_TRUE(ins);
    std::vector<double> doubles;
    for (int i = -3000; i <= 3000; ++i) doubles.push_back(i / 1000.0 + (i % 7) * 1e-9);
    for (double d : {0.285, 1.005, 2.675, -0.125, 1e11 + 0.005, 123456.78905, 0.0})
        doubles.push_back(d);
    for (double d : doubles) {
        // Bound as SQLite's own REAL, not through the decimal binding.
        ASSERT_EQ(SQLITE_OK, sqlite3_bind_double(ins->handle(), 1, d));
        ASSERT_EQ(SQLITE_OK, sqlite3_bind_double(ins->handle(), 2, d));
        ASSERT_EQ(Statement::Step::Done, ins->step());
        ins->reset();
    }
    auto st = tx.prepare("SELECT a, b FROM amounts");
    ASSERT_TRUE(st);
    std::size_t n = 0;
    while (st->step() == Statement::Step::Row) {
        const double d = doubles[n++];
        for (int c = 0; c < 2; ++c) {
            const int scale = c == 0 ? 2 : 4;
            const Value v = st->valueAs(c, Type::Decimal);
            const Value into = st->valueOf(c, st->stored(c), Type::Decimal);
            EXPECT_EQ(Decimal::fromDouble(d, scale).toString(), v.toDecimal().toString()) << d;
            EXPECT_TRUE(v.identical(into)) << d;
        }
    }
    EXPECT_EQ(doubles.size(), n);
}

TEST_F(Statements, AProfileRewritesItsDialectBeforePreparing) {
    auto& tx = connected();
    Profile p = Profile::payroll();
    p.rewrite = [](const String& sql) {
        std::string s = sql.bytes();
        if (s.rfind("insert note", 0) == 0) s = "INSERT INTO note" + s.substr(11);
        return String::fromBytes(s);
    };
    tx.setProfile(p);
    EXPECT_EQ(0, tx.executeImmediate("insert note (n) VALUES (5)"));
    EXPECT_EQ(0, tx.execute("DELETE FROM note WHERE n = 6"));  // the payroll server: no row is 0
}

}  // namespace
}  // namespace host::sql::testing
