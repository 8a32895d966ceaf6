#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "dwtest.h"
#include "host/dw/definition.h"
#include "host/sql/transaction.h"

namespace {

using host::String;
using host::Value;
using host::dw::BufferKind;
using host::dw::DataWindow;
using host::dw::ItemStatus;
namespace fs = std::filesystem;

const char* kDiscs = R"srd(release 8;
datawindow(units=0 timer_interval=0 color=16777215 processing=1 )
header(height=80 color="536870912" )
detail(height=84 color="536870912" )
table(column=(type=char(10) updatewhereclause=yes key=yes name=id dbname="discs.id" )
 column=(type=char(40) updatewhereclause=yes name=cdname dbname="discs.cdname" )
 column=(type=long updatewhereclause=yes name=copies dbname="discs.copies" )
 column=(type=decimal(2) updatewhereclause=yes name=cash dbname="discs.cash" )
 retrieve="SELECT id, cdname, copies, cash FROM discs WHERE copies >= :minc ORDER BY id" update="discs" updatewhere=0 updatekeyinplace=no
 arguments=(("minc", number)) )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="76" width="300" name=id )
column(band=detail id=2 tabsequence=20 x="320" y="4" height="76" width="600" name=cdname )
column(band=detail id=3 tabsequence=30 x="930" y="4" height="76" width="200" name=copies )
column(band=detail id=4 tabsequence=40 x="1140" y="4" height="76" width="200" name=cash )
)srd";

// A table without a key of its own: its rows are named by rowid.
const char* kNotes = R"srd(release 8;
datawindow(units=0 processing=1 )
detail(height=84 )
table(column=(type=char(40) name=body dbname="notes.body" )
 column=(type=long name=n dbname="notes.n" )
 retrieve="SELECT body, n FROM notes" update="notes" updatewhere=0 )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="76" width="300" name=body )
column(band=detail id=2 tabsequence=20 x="320" y="4" height="76" width="300" name=n )
)srd";

struct Db {
    fs::path file;
    host::sql::Transaction tx;
    Db() {
        file = fs::temp_directory_path() / ("dw_retrieve_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)) + ".db");
        fs::remove(file);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(
            db,
            "CREATE TABLE discs (id CHAR(10) PRIMARY KEY, cdname VARCHAR(40), copies INTEGER, cash DECIMAL(10,2));"
            "INSERT INTO discs VALUES ('A1', '英雄', 2, 3.5), ('A2', '北京人', 0, 2), ('A3', '张艺谋', 5, 4),"
            " ('A4', '阿甘正传', 1, 3);"
            "CREATE TABLE notes (body TEXT, n INTEGER);"
            "INSERT INTO notes VALUES ('甲', 1), ('乙', 1), ('丙', 2);",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        tx.AutoCommit = false;
        EXPECT_EQ(tx.connectFile(file), 0) << tx.SQLErrText.toUtf8();
    }
    ~Db() {
        tx.disconnect();
        fs::remove(file);
    }
    // One value read straight from the file's current state on this connection.
    std::string scalar(const char* sql) {
        Value v;
        tx.selectInto(sql, {}, {&v});
        return v.isNull() ? "null" : v.toString().toUtf8();
    }
};

struct Fixture {
    Db db;
    std::shared_ptr<dwtest::t_dw> ctl = dwtest::makeControl("t_dw");
    DataWindow dw;
    explicit Fixture(const char* source = kDiscs) {
        auto parsed = host::dw::parseDefinition(source);
        EXPECT_TRUE(parsed.ok()) << (parsed.error ? parsed.error->message : "");
        dw.setDefinition(parsed.definition);
        dw.setEventTarget(ctl.get());
        dw.setTransObject(&db.tx);
    }
};

TEST(DataWindowRetrieve, ArgumentsEventsStatusesAndTheFilterKept) {
    Fixture f;
    EXPECT_EQ(f.dw.retrieve({Value(int32_t{1})}), 3);
    EXPECT_EQ(f.ctl->log, (std::vector<std::string>{"retrievestart", "rowfocuschanging 0 1", "rowfocuschanged 1",
                                                    "retrieveend 3"}));
    EXPECT_EQ(f.dw.getRow(), 1);
    EXPECT_EQ(f.dw.getItemString(2, "cdname").toString(), String("张艺谋"));
    EXPECT_EQ(f.dw.getItemDecimal(1, "cash").toString(), String("3.5"));
    EXPECT_EQ(f.dw.getItemStatus(1, 0), ItemStatus::NotModified);
    EXPECT_EQ(f.dw.retrieve({Value(int32_t{9})}), 0);
    EXPECT_EQ(f.dw.getRow(), 0);
    // The filter stays set through a Retrieve.
    f.dw.setFilter("copies < 3");
    f.dw.filter();
    f.ctl->log.clear();
    EXPECT_EQ(f.dw.retrieve({Value(int32_t{0})}), 3);
    EXPECT_EQ(f.dw.filteredCount(), 1);
    // The row focus moves once, as without a filter.
    EXPECT_EQ(f.ctl->log, (std::vector<std::string>{"retrievestart", "rowfocuschanging 0 1", "rowfocuschanged 1",
                                                    "retrieveend 3"}));
    EXPECT_EQ(f.dw.getItemString(1, "id").toString(), String("A1"));
    // A bad statement raises dberror.
    f.dw.setTransObject(nullptr);
    EXPECT_EQ(f.dw.retrieve({Value(int32_t{0})}), -1);
}

TEST(DataWindowRetrieve, ExpressionsNameTheRetrievalArguments) {
    Fixture f;
    EXPECT_EQ(f.dw.evaluate("isnull(minc)", 0).value.toString(), String("true"));  // no Retrieve yet
    EXPECT_EQ(f.dw.retrieve({Value(int32_t{1})}), 3);
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {{"minc + 1", "2"}, {"'at least ' + minc", "at least 1"}, {"copies > minc", "true"}};
    for (const auto& c : cases) {
        auto r = f.dw.evaluate(c.text, 1);
        EXPECT_TRUE(r.ok()) << c.text << ": " << r.error;
        EXPECT_EQ(r.value.toString().toUtf8(), c.expect) << c.text;
    }
    ASSERT_EQ(f.dw.setFilter("copies > minc"), 1);
    f.dw.filter();
    EXPECT_EQ(f.dw.rowCount(), 2);
}

TEST(DataWindowRetrieve, AnObjectWithoutRetrieveStatementEndsEmpty) {
    Fixture f(R"srd(release 8;
datawindow(units=0 processing=1 )
detail(height=84 )
table(column=(type=char(10) name=cdid dbname="cdid" ) )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="76" width="300" name=cdid )
)srd");
    f.dw.insertRow(0);
    f.dw.insertRow(0);
    EXPECT_EQ(f.dw.retrieve(), 0);
    EXPECT_EQ(f.dw.rowCount(), 0);
    EXPECT_EQ(f.dw.getRow(), 0);
}

TEST(DataWindowUpdate, InsertModifyDeleteByKeyThenStatusesReset) {
    Fixture f;
    f.dw.retrieve({Value(int32_t{0})});
    f.dw.setItem(1, "copies", Value(int32_t{7}));  // A1
    f.dw.deleteRow(2);                             // A2
    long r = f.dw.insertRow(0);
    f.dw.setItem(r, "id", Value("B1"));
    f.dw.setItem(r, "cdname", Value("卧虎藏龙"));
    f.dw.setItem(r, "copies", Value(int32_t{1}));
    // The pending edit goes in with the update.
    f.dw.setRow(1);
    f.dw.setColumn("cdname");
    f.dw.setEditText("英雄本色");
    EXPECT_EQ(f.dw.update(), 1);
    EXPECT_EQ(f.ctl->only("updatestart").size(), 1u);
    EXPECT_EQ(f.db.scalar("SELECT copies || cdname FROM discs WHERE id = 'A1'"), "7英雄本色");
    EXPECT_EQ(f.db.scalar("SELECT count(*) FROM discs WHERE id = 'A2'"), "0");
    EXPECT_EQ(f.db.scalar("SELECT cdname FROM discs WHERE id = 'B1'"), "卧虎藏龙");
    EXPECT_EQ(f.db.scalar("SELECT cash FROM discs WHERE id = 'B1'"), "null");
    EXPECT_EQ(f.dw.deletedCount(), 0);
    EXPECT_EQ(f.dw.modifiedCount(), 0);
    EXPECT_EQ(f.dw.getItemStatus(r, 0), ItemStatus::NotModified);
    // A second change of the key's row finds it by its new original values.
    f.dw.setItem(r, "copies", Value(int32_t{2}));
    EXPECT_EQ(f.dw.update(), 1);
    EXPECT_EQ(f.db.scalar("SELECT copies FROM discs WHERE id = 'B1'"), "2");
}

TEST(DataWindowUpdate, UpdateStartRefusesAndFailuresRaiseDbErrorAndUndoTheirOwnWork) {
    Fixture f;
    f.dw.retrieve({Value(int32_t{0})});
    f.dw.setItem(1, "copies", Value(int32_t{9}));
    f.ctl->onUpdateStart = [] { return 1; };
    EXPECT_EQ(f.dw.update(), -1);
    EXPECT_EQ(f.db.scalar("SELECT copies FROM discs WHERE id = 'A1'"), "2");
    EXPECT_EQ(f.dw.getItemStatus(1, 0), ItemStatus::DataModified);
    f.ctl->onUpdateStart = nullptr;

    // Row 1 would be written, then the new row clashes with a key.
    long r = f.dw.insertRow(0);
    f.dw.setItem(r, "id", Value("A3"));
    EXPECT_EQ(f.dw.update(), -1);
    EXPECT_EQ(f.db.tx.SQLCode, -1);
    ASSERT_EQ(f.ctl->only("dberror").size(), 1u);
    EXPECT_NE(f.ctl->only("dberror")[0].find("row 5"), std::string::npos);
    EXPECT_EQ(f.db.scalar("SELECT copies FROM discs WHERE id = 'A1'"), "2");  // undone
    EXPECT_EQ(f.dw.getItemStatus(1, 0), ItemStatus::DataModified);
    EXPECT_EQ(f.dw.getItemStatus(r, 0), ItemStatus::NewModified);

    // A row that another statement changed meanwhile is not found by its key.
    f.dw.deleteRow(r);
    f.db.tx.execute("DELETE FROM discs WHERE id = 'A1'");
    f.ctl->log.clear();
    EXPECT_EQ(f.dw.update(), -1);
    ASSERT_EQ(f.ctl->only("dberror").size(), 1u);
    EXPECT_EQ(f.ctl->only("dberror")[0].rfind("dberror -3 row 1", 0), 0u);
}

TEST(DataWindowUpdate, ATableWithoutKeyIsUpdatedByRowid) {
    Fixture f(kNotes);
    ASSERT_EQ(f.dw.retrieve(), 3);
    f.dw.setItem(2, "body", Value("乙改"));
    f.dw.deleteRow(1);
    EXPECT_EQ(f.dw.update(), 1);
    EXPECT_EQ(f.db.scalar("SELECT group_concat(body, ',') FROM (SELECT body FROM notes ORDER BY rowid)"), "乙改,丙");
}

}  // namespace

namespace {

// The painter's form of the statement, and a filter set, applied and
// followed by a retrieve, as the return window looks up one card's rentals.
TEST(DataWindowRetrieve, PainterStatementAndTheFilterOfTheLastLookup) {
    Fixture f(R"srd(release 8;
datawindow(units=0 processing=0 )
detail(height=84 )
table(column=(type=char(10) key=yes name=id dbname="discs.id" )
 column=(type=char(40) name=cdname dbname="discs.cdname" )
 column=(type=long name=copies dbname="discs.copies" )
 retrieve="PBSELECT( VERSION(400) TABLE(NAME=~"discs~" ) COLUMN(NAME=~"discs.id~") COLUMN(NAME=~"discs.cdname~") COLUMN(NAME=~"discs.copies~")) " update="discs" updatewhere=1 )
column(band=detail id=1 tabsequence=32766 x="9" y="4" height="76" width="300" name=id )
)srd");
    EXPECT_EQ(f.dw.retrieve(), 4);
    EXPECT_EQ(f.dw.getColumn(), 0);  // no column in tab order
    for (const char* name : {"英雄", " 英雄 "}) {
        EXPECT_EQ(f.dw.setFilter(String("cdname='") + String(name) + "'"), 1);
        f.dw.filter();
        long rows = f.dw.retrieve();
        EXPECT_EQ(rows, std::string(name) == "英雄" ? 1 : 0) << name;
        EXPECT_EQ(f.dw.rowCount() + f.dw.filteredCount(), 4);
    }
}

}  // namespace

namespace {

// Whatever form the database stored a cell in, the retrieved item is what
// the statement layer's conversion into the column's type gives: the
// retrieve's own quick paths for nulls, whole numbers and texts included.
TEST(DataWindowRetrieve, EveryStoredFormArrivesAsTheColumnTypeTakesIt) {
    Fixture f(R"srd(release 8;
datawindow(units=0 processing=1 )
detail(height=84 )
table(column=(type=char(20) name=t dbname="mixed.t" )
 column=(type=long name=n dbname="mixed.n" )
 column=(type=ulong name=u dbname="mixed.u" )
 column=(type=decimal(2) name=d dbname="mixed.d" )
 column=(type=number name=x dbname="mixed.x" )
 column=(type=date name=dt dbname="mixed.dt" )
 retrieve="SELECT t, n, u, d, x, dt FROM mixed ORDER BY k" )
)srd");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.db.file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE mixed (k INTEGER, t VARCHAR(20), n INTEGER, u INTEGER, d DECIMAL(10,2),"
                           " x REAL, dt DATE);"
                           "INSERT INTO mixed VALUES"
                           " (1, 'abc', 7, 7, 3, 1.5, '2024-01-02'),"
                           " (2, NULL, NULL, NULL, NULL, NULL, NULL),"
                           " (3, '英雄', 3000000000, -1, '2.345', '12', '2024-02-30'),"
                           " (4, 12, '42', 5, 2.5, 7, 20240102),"
                           " (5, '😀好 ', 1.9, 4294967296, 1234567890123, -0.0, ''),"
                           " (6, X'41FF', -2147483648, 0, -0.005, 1e300, '2024-12-31 10:11:12'),"
                           " (7, '', 2147483647, 4294967295, 99999999999999, -2, 'x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    const host::Type types[] = {host::Type::String,  host::Type::Long,   host::Type::ULong,
                                host::Type::Decimal, host::Type::Double, host::Type::Date};
    ASSERT_EQ(f.dw.retrieve(), 7);
    auto st = f.db.tx.prepare(String("SELECT t, n, u, d, x, dt FROM mixed ORDER BY k"));
    ASSERT_TRUE(st);
    for (long row = 1; st->step() == host::sql::Statement::Step::Row; ++row) {
        for (int c = 0; c < 6; ++c) {
            const Value want = st->valueAs(c, types[c]);
            const Value got = f.dw.getItem(row, c + 1);
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(c + 1));
            EXPECT_EQ(got.type(), want.type());
            EXPECT_EQ(got.isNull(), want.isNull());
            EXPECT_EQ(got.toString().bytes(), want.toString().bytes());
        }
    }
    // A character the code page lacks arrives as '?', as everywhere else.
    EXPECT_EQ(f.dw.getItem(5, 1).toString(), String("?好 "));
    EXPECT_EQ(f.dw.getItem(3, 1).toString(), String("英雄"));
    EXPECT_EQ(f.dw.getItem(1, 2).toString(), String("7"));
}

}  // namespace
