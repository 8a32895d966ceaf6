#pragma once
// Prepared statements on a database connection, with the column metadata
// that the DataWindow engine builds Retrieve and Update on.
//
//     auto st = sqlca.prepare("SELECT id, cdname, cash FROM cdimformation WHERE cdtype = ?");
//     if (!st) { /* sqlca.SQLCode is -1, SQLErrText says why */ }
//     st->bind(1, Value(type));
//     while (st->step() == Statement::Step::Row) {
//         Value id = st->value(0);                       // by the column's declared kind
//         Value cash = st->valueAs(2, Type::Decimal);    // into a variable of that type
//     }
//     if (st->lastStep() == Statement::Step::Error) { /* st->error() */ }
//
// Host values are always bound as parameters, never pasted into the text.
// A bound value is coerced to the declared kind of the column it is
// compared with or assigned to, where the statement shows it ("col = ?",
// "SET col = ?", "INSERT INTO t (a, b) VALUES (?, ?)"): a text bound to a
// number column goes in as a number, a date as ISO text 'yyyy-mm-dd' into a
// DATE column, a datetime as 'yyyy-mm-dd hh:mm:ss'; a decimal goes in as an
// integer or as its exact text, never through binary floating point.
// Text is code page 936 in the host and UTF-8 in the database.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/string.h"
#include "host/core/value.h"

struct sqlite3_stmt;

namespace host::sql {

class Connection;

// What a column holds, from its declared type in the schema.
enum class ColumnKind : uint8_t {
    Unknown,   // an expression, or a column without a declared type
    Integer,   // INTEGER, INT, SMALLINT, BIGINT, TINYINT, BIT
    Number,    // REAL, FLOAT, DOUBLE, NUMBER
    Decimal,   // DECIMAL(p,s), NUMERIC(p,s), MONEY: exact to scale s
    Text,      // CHAR(n), VARCHAR(n), TEXT, CLOB, STRING
    Date,      // DATE, stored as 'yyyy-mm-dd'
    DateTime,  // DATETIME, TIMESTAMP, stored as 'yyyy-mm-dd hh:mm:ss'
    Time,      // TIME, stored as 'hh:mm:ss'
    Blob       // BLOB, BINARY, IMAGE, LONG BINARY
};

struct ColumnType {
    ColumnKind kind = ColumnKind::Unknown;
    std::string declared;  // as the schema spells it: "DECIMAL(10,2)", "char(20)"
    int length = 0;        // CHAR(n): n; 0 when not given
    int precision = 0;     // DECIMAL(p,s): p; 0 when not given
    int scale = -1;        // DECIMAL(p,s): s; -1 when not given

    static ColumnType fromDeclared(std::string_view declared);
    // The runtime type that holds a value of this column (Any for Unknown).
    Type hostType() const;
};

struct ColumnInfo {
    std::string name;    // result column name (UTF-8), as SQLite names it
    std::string table;   // table the column comes from; empty for an expression
    std::string origin;  // column name in that table; empty for an expression
    ColumnType type;
};

// A failure as the transaction object reports it.
struct SqlError {
    int code = 0;    // 0 none, -1 failure (SQLCode)
    int dbCode = 0;  // the database's own code (SQLDBCode)
    String text;     // SQLErrText; never holds a password
    explicit operator bool() const { return code != 0; }
};

// What preparing one text gives: SQLite's statement and what the host
// reads off it once. The connection keeps it between uses of the same text.
struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    std::string key;  // the text as it was given, before the profile's rewriting
    bool cacheable = false;
    String sql;  // the text as it was prepared
    std::vector<ColumnInfo> columns;
    std::vector<ColumnType> paramTargets;  // [0] is parameter 1
    std::vector<std::string> paramNames;   // [0] is parameter 1
    bool readOnly = true;
    std::string keyword;         // the first keyword, upper case: SELECT, UPDATE, …
    bool changesSchema = false;  // CREATE, DROP, ALTER
    int reprepares = 0;          // SQLite's count of recompilations when the columns were read
    uint64_t generation = 0;     // the connection's schema generation when prepared
    uint64_t lastUse = 0;

    // Columns, parameter count and kind of statement, read from `stmt`.
    void describe();
};

class Statement {
public:
    enum class Step { Row, Done, Error };

    // Takes `stmt` over; it is finalized with the statement.
    Statement(std::shared_ptr<Connection> conn, sqlite3_stmt* stmt, String sql);
    // A prepared text from the connection, given back to it (reset, bindings
    // cleared) when the statement ends.
    Statement(std::shared_ptr<Connection> conn, std::unique_ptr<Prepared> prepared);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const String& sql() const { return p_->sql; }
    // The text's first keyword, upper case: "SELECT", "UPDATE", …
    const std::string& keyword() const { return p_->keyword; }
    Connection& connection() const { return *conn_; }

    // Result columns, numbered from 0.
    int columnCount() const { return static_cast<int>(p_->columns.size()); }
    const ColumnInfo& column(int i) const { return p_->columns[static_cast<std::size_t>(i)]; }
    const std::vector<ColumnInfo>& columns() const { return p_->columns; }
    int columnIndex(std::string_view name) const;  // case-insensitive; -1 when absent

    // Parameters, numbered from 1. Binding false: out of range.
    int parameterCount() const;
    bool bind(int index, const Value& v);
    bool bindAll(const std::vector<Value>& values);  // from parameter 1
    // The host variable a parameter stands for, lower case: "as_id" for
    // ":as_id", "?" for a plain "?". A name used twice is one parameter.
    const std::string& parameterName(int index) const;
    // The declared kind of the column parameter `index` meets, where the text shows it.
    const ColumnType& parameterTarget(int index) const;
    void clearBindings();

    // One step. A statement that changes data first opens the pending
    // transaction when the connection's automatic commit is off.
    Step step();
    Step lastStep() const { return last_; }
    const SqlError& error() const { return error_; }
    // Rows inserted, updated or deleted by this statement's last run.
    int64_t changes() const { return changes_; }
    // Ready to run again with the same or new bindings.
    void reset();

    // Column values of the current row.
    bool isNull(int col) const;
    Value value(int col) const;                 // by the column's declared kind
    Value valueAs(int col, Type target) const;  // converted by the runtime's rules into `target`
    // Into an existing host variable: its type decides (an untyped one takes value()).
    void fetchInto(int col, Value& var) const;

    // Column `col` of the current row as the database stores it, read with
    // one call: its storage class and its number or bytes. The bytes stay
    // valid until the next step() or reset().
    struct Stored {
        enum class Class : uint8_t { Null, Whole, Real, Text, Blob };
        Class storage = Class::Null;
        int64_t whole = 0;
        double real = 0;
        std::string_view bytes;  // Text: UTF-8; Blob: as stored
    };
    Stored stored(int col) const;
    // What valueAs(col, target) gives for what stored(col) gave.
    Value valueOf(int col, const Stored& s, Type target) const;

    sqlite3_stmt* handle() const { return p_->stmt; }

private:
    friend class Connection;
    std::shared_ptr<Connection> conn_;
    std::unique_ptr<Prepared> p_;
    Step last_ = Step::Done;
    SqlError error_;
    int64_t changes_ = 0;
};

}  // namespace host::sql
