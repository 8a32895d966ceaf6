#include "host/sql/statement.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/core/names.h"
#include "host/sql/connection.h"
#include "host/sql/sqltext.h"

namespace host::sql {
namespace {

std::string upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool isAscii(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

// A double as the exact decimal it was meant to be: rounded to the
// column's scale, or to the 15 digits a double holds.
Decimal decimalOfDouble(double d, int scale) {
    if (scale >= 0 && scale <= Decimal::kMaxScale) {
        // An amount of a few places rounds the same in double arithmetic
        // unless it lies near a half: those, and large ones, take the long way.
        static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
        if (scale <= 9) {
            const double p = d * kPow10[scale];
            if (std::fabs(p) < 1e12 && std::fabs(p - std::floor(p) - 0.5) > 1e-3)
                return Decimal::fromUnits(static_cast<__int128>(std::llround(p)), scale);
        }
        return Decimal::fromDouble(d, scale);
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    if (auto p = Decimal::parse(buf)) return *p;
    return Decimal::fromDouble(d, 6);
}

// A decimal bound so that no binary floating point touches it.
int bindDecimal(sqlite3_stmt* st, int i, const Decimal& d) {
    if (d.scale() == 0 || d.truncated(0) == d) {
        __int128 u = d.truncated(0).units();
        if (u >= INT64_MIN && u <= INT64_MAX) return sqlite3_bind_int64(st, i, static_cast<int64_t>(u));
    }
    std::string t = d.toString();
    return sqlite3_bind_text(st, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

int bindUtf8(sqlite3_stmt* st, int i, const std::string& s) {
    return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

int bindString(sqlite3_stmt* st, int i, const String& s) {
    const auto& b = s.bytes();
    if (isAscii(reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size())))
        return bindUtf8(st, i, b);
    return bindUtf8(st, i, s.toUtf8());
}

// The value as it goes in when nothing is known of its column.
int bindNatural(sqlite3_stmt* st, int i, const Value& v) {
    switch (v.type()) {
        case Type::Integer:
        case Type::UInt:
        case Type::Long:
        case Type::ULong:
        case Type::LongLong:
            return sqlite3_bind_int64(st, i, v.toLongLong());
        case Type::Real:
        case Type::Double:
            return sqlite3_bind_double(st, i, v.toDouble());
        case Type::Decimal:
            return bindDecimal(st, i, v.toDecimal());
        case Type::Boolean:
            return sqlite3_bind_int(st, i, v.toBoolean() ? 1 : 0);
        case Type::String:
        case Type::Char:
            return bindString(st, i, v.toString());
        case Type::Date:
            return bindUtf8(st, i, text::isoDate(v.toDate()));
        case Type::Time:
            return bindUtf8(st, i, text::isoTime(v.toTime()));
        case Type::DateTime: {
            auto dt = v.toDateTime();
            return bindUtf8(st, i, text::isoDateTime(dt.date, dt.time));
        }
        case Type::Blob: {
            const Blob* b = v.blobData();
            if (!b) return sqlite3_bind_null(st, i);
            return sqlite3_bind_blob(st, i, b->bytes.data(), static_cast<int>(b->bytes.size()), SQLITE_TRANSIENT);
        }
        default:
            return sqlite3_bind_null(st, i);
    }
}

std::optional<Decimal> numberInText(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return Decimal::parse(t);
}

int bindCoerced(sqlite3_stmt* st, int i, const Value& v, const ColumnType& target) {
    if (v.isNull()) return sqlite3_bind_null(st, i);
    const bool isText = v.type() == Type::String || v.type() == Type::Char;
    switch (target.kind) {
        case ColumnKind::Integer:
        case ColumnKind::Number:
        case ColumnKind::Decimal: {
            std::optional<Decimal> d;
            if (isText) {
                d = numberInText(v.toString().bytes());
                if (!d) return bindNatural(st, i, v);  // not a number: the database decides
            } else if (v.type() == Type::Decimal) {
                d = v.toDecimal();
            } else if (target.kind == ColumnKind::Decimal && (v.type() == Type::Double || v.type() == Type::Real)) {
                d = decimalOfDouble(v.toDouble(), target.scale);
            } else {
                return bindNatural(st, i, v);
            }
            if (target.kind == ColumnKind::Decimal && target.scale >= 0 && target.scale < d->scale())
                d = d->rounded(target.scale);
            return bindDecimal(st, i, *d);
        }
        case ColumnKind::Text:
            if (isText || v.type() == Type::Blob) return bindNatural(st, i, v);
            return bindString(st, i, v.toString());
        case ColumnKind::Date:
            if (v.type() == Type::DateTime) return bindUtf8(st, i, text::isoDate(v.toDate()));
            if (isText)
                if (auto p = text::parseDateTime(v.toString().bytes())) return bindUtf8(st, i, text::isoDate(p->date));
            return bindNatural(st, i, v);
        case ColumnKind::DateTime:
            if (v.type() == Type::Date) return bindUtf8(st, i, text::isoDateTime(v.toDate(), Time{}));
            if (isText)
                if (auto p = text::parseDateTime(v.toString().bytes()))
                    return bindUtf8(st, i, text::isoDateTime(p->date, p->time.value_or(Time{})));
            return bindNatural(st, i, v);
        case ColumnKind::Time:
            if (v.type() == Type::DateTime) return bindUtf8(st, i, text::isoTime(v.toTime()));
            return bindNatural(st, i, v);
        default:
            return bindNatural(st, i, v);
    }
}

int firstNumber(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && !std::isdigit(static_cast<unsigned char>(s[pos]))) {
        if (s[pos] == ')') return -1;
        ++pos;
    }
    if (pos >= s.size()) return -1;
    int v = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) v = v * 10 + (s[pos++] - '0');
    return v;
}

}  // namespace

ColumnType ColumnType::fromDeclared(std::string_view declared) {
    ColumnType t;
    t.declared = std::string(declared);
    std::string u = upper(declared);
    auto has = [&](const char* w) { return u.find(w) != std::string::npos; };
    if (u.empty()) {
        t.kind = ColumnKind::Unknown;
    } else if (has("DATETIME") || has("TIMESTAMP")) {
        t.kind = ColumnKind::DateTime;
    } else if (has("DATE")) {
        t.kind = ColumnKind::Date;
    } else if (has("TIME")) {
        t.kind = ColumnKind::Time;
    } else if (has("INT") || u == "BIT") {
        t.kind = ColumnKind::Integer;
    } else if (has("DEC") || has("NUMERIC") || has("MONEY")) {
        t.kind = ColumnKind::Decimal;
    } else if (has("CHAR") || has("TEXT") || has("CLOB") || has("STRING")) {
        t.kind = ColumnKind::Text;
    } else if (has("BLOB") || has("BINARY") || has("IMAGE")) {
        t.kind = ColumnKind::Blob;
    } else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMBER")) {
        t.kind = ColumnKind::Number;
    }
    auto paren = u.find('(');
    if (paren != std::string::npos) {
        std::size_t pos = paren + 1;
        int a = firstNumber(u, pos);
        int b = -1;
        if (a >= 0) {
            while (pos < u.size() && u[pos] == ' ') ++pos;
            if (pos < u.size() && u[pos] == ',') b = firstNumber(u, ++pos);
        }
        if (t.kind == ColumnKind::Decimal) {
            t.precision = std::max(a, 0);
            t.scale = a >= 0 ? std::max(b, 0) : -1;
        } else if (t.kind == ColumnKind::Text) {
            t.length = std::max(a, 0);
        }
    }
    if (t.kind == ColumnKind::Decimal && has("MONEY") && paren == std::string::npos) t.scale = 4;
    return t;
}

Type ColumnType::hostType() const {
    switch (kind) {
        case ColumnKind::Integer:
            return Type::Long;
        case ColumnKind::Number:
            return Type::Double;
        case ColumnKind::Decimal:
            return Type::Decimal;
        case ColumnKind::Text:
            return Type::String;
        case ColumnKind::Date:
            return Type::Date;
        case ColumnKind::DateTime:
            return Type::DateTime;
        case ColumnKind::Time:
            return Type::Time;
        case ColumnKind::Blob:
            return Type::Blob;
        default:
            return Type::Any;
    }
}

void Prepared::describe() {
    const int n = sqlite3_column_count(stmt);
    columns.assign(static_cast<std::size_t>(n), ColumnInfo{});
    for (int i = 0; i < n; ++i) {
        auto& c = columns[static_cast<std::size_t>(i)];
        if (const char* s = sqlite3_column_name(stmt, i)) c.name = s;
        if (const char* s = sqlite3_column_table_name(stmt, i)) c.table = s;
        if (const char* s = sqlite3_column_origin_name(stmt, i)) c.origin = s;
        const char* d = sqlite3_column_decltype(stmt, i);
        c.type = ColumnType::fromDeclared(d ? d : "");
    }
    paramTargets.assign(static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt)), ColumnType{});
    readOnly = sqlite3_stmt_readonly(stmt) != 0;
    keyword = text::firstKeyword(sqlite3_sql(stmt));
    changesSchema = !readOnly && (keyword == "CREATE" || keyword == "DROP" || keyword == "ALTER");
    reprepares = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

Statement::Statement(std::shared_ptr<Connection> conn, sqlite3_stmt* stmt, String sql)
    : conn_(std::move(conn)), p_(std::make_unique<Prepared>()) {
    p_->stmt = stmt;
    p_->sql = std::move(sql);
    p_->describe();
}

Statement::Statement(std::shared_ptr<Connection> conn, std::unique_ptr<Prepared> prepared)
    : conn_(std::move(conn)), p_(std::move(prepared)) {}

Statement::~Statement() {
    conn_->giveBack(std::move(p_));
}

int Statement::columnIndex(std::string_view name) const {
    const auto& columns = p_->columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

int Statement::parameterCount() const {
    return static_cast<int>(p_->paramTargets.size());
}

bool Statement::bind(int index, const Value& v) {
    if (index < 1 || index > parameterCount()) return false;
    return bindCoerced(p_->stmt, index, v, parameterTarget(index)) == SQLITE_OK;
}

bool Statement::bindAll(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!bind(static_cast<int>(i + 1), values[i])) return false;
    return true;
}

const std::string& Statement::parameterName(int index) const {
    static const std::string none;
    if (index < 1 || index > static_cast<int>(p_->paramNames.size())) return none;
    return p_->paramNames[static_cast<std::size_t>(index - 1)];
}

const ColumnType& Statement::parameterTarget(int index) const {
    static const ColumnType unknown;
    if (index < 1 || index > static_cast<int>(p_->paramTargets.size())) return unknown;
    return p_->paramTargets[static_cast<std::size_t>(index - 1)];
}

void Statement::clearBindings() {
    sqlite3_clear_bindings(p_->stmt);
}

Statement::Step Statement::step() {
    error_ = {};
    sqlite3_stmt* st = p_->stmt;
    const bool starting = sqlite3_stmt_busy(st) == 0;
    if (!p_->readOnly && starting) {
        if (!conn_->ensureTransaction(error_)) return last_ = Step::Error;
    }
    int64_t before = sqlite3_total_changes64(conn_->handle());
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return last_ = Step::Row;
    if (rc == SQLITE_DONE) {
        changes_ =
            p_->readOnly
                ? 0
                : (sqlite3_total_changes64(conn_->handle()) - before > 0 ? sqlite3_changes64(conn_->handle()) : 0);
        if (p_->changesSchema) conn_->schemaChanged();
        return last_ = Step::Done;
    }
    error_ = conn_->errorFromDb(rc);
    sqlite3_reset(st);
    return last_ = Step::Error;
}

void Statement::reset() {
    sqlite3_reset(p_->stmt);
    last_ = Step::Done;
    changes_ = 0;
}

bool Statement::isNull(int col) const {
    return sqlite3_column_type(p_->stmt, col) == SQLITE_NULL;
}

Value Statement::value(int col) const {
    return valueAs(col, column(col).type.hostType());
}

namespace {

// The value of column `col` of the current row, as stored() read it.
Value columnValue(const Prepared& prepared, int col, const Statement::Stored& s, Type target) {
    using Class = Statement::Stored::Class;
    const ColumnType& ct = prepared.columns[static_cast<std::size_t>(col)].type;
    if (s.storage == Class::Null) return Value::null(target == Type::Any ? ct.hostType() : target);
    // The value as stored, read by the column's kind.
    Value v;
    switch (s.storage) {
        case Class::Whole: {
            const int64_t x = s.whole;
            if (ct.kind == ColumnKind::Decimal)
                v = Value(Decimal(x));
            else if (x >= INT32_MIN && x <= INT32_MAX)
                v = Value(static_cast<int32_t>(x));
            else
                v = Value(x);
            break;
        }
        case Class::Real: {
            const double d = s.real;
            if (ct.kind == ColumnKind::Decimal || target == Type::Decimal)
                v = Value(decimalOfDouble(d, ct.kind == ColumnKind::Decimal ? ct.scale : -1));
            else
                v = Value(d);
            break;
        }
        case Class::Blob:
            v = Value(Blob{std::string(s.bytes)});
            break;
        default: {
            const auto* p = reinterpret_cast<const unsigned char*>(s.bytes.data());
            const int n = static_cast<int>(s.bytes.size());
            // ASCII text is the same in both encodings: read in place, copied once at most.
            const bool ascii = isAscii(p, n);
            String converted;
            if (!ascii) converted = String(s.bytes);
            const std::string_view bytes = ascii ? s.bytes : std::string_view(converted.bytes());
            Type want = target == Type::Any ? ct.hostType() : target;
            if (want == Type::Date || want == Type::DateTime) {
                if (auto dt = text::parseDateTime(bytes)) {
                    if (want == Type::Date) return Value(dt->date);
                    return Value(DateTime{dt->date, dt->time.value_or(Time{})});
                }
            } else if (want == Type::Time) {
                if (auto t = text::parseTime(bytes)) return Value(*t);
                if (auto dt = text::parseDateTime(bytes)) return Value(dt->time.value_or(Time{}));
            } else if (want == Type::Decimal) {
                if (auto d = numberInText(bytes)) {
                    if (ct.kind == ColumnKind::Decimal && ct.scale >= 0 && d->scale() > ct.scale)
                        *d = d->rounded(ct.scale);
                    return Value(*d);
                }
            }
            v = Value(ascii ? String::fromBytes(std::string(bytes)) : std::move(converted));
            break;
        }
    }
    if (target == Type::Any || v.type() == target) return v;
    return v.convertedTo(target);
}

}  // namespace

Statement::Stored Statement::stored(int col) const {
    // One column call; the value's own accessors need no further look-up.
    sqlite3_value* v = sqlite3_column_value(p_->stmt, col);
    Stored s;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            s.storage = Stored::Class::Whole;
            s.whole = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            s.storage = Stored::Class::Real;
            s.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT: {
            const unsigned char* p = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            s.storage = Stored::Class::Text;
            if (p) s.bytes = std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
            break;
        }
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            const int n = sqlite3_value_bytes(v);
            s.storage = Stored::Class::Blob;
            if (p) s.bytes = std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n));
            break;
        }
        default:
            break;
    }
    return s;
}

Value Statement::valueOf(int col, const Stored& s, Type target) const {
    return columnValue(*p_, col, s, target);
}

Value Statement::valueAs(int col, Type target) const {
    return columnValue(*p_, col, stored(col), target);
}

void Statement::fetchInto(int col, Value& var) const {
    const Stored s = stored(col);
    // Text into a string variable, the commonest fetch: straight into the variable's buffer.
    if (var.type() == Type::String && s.storage == Stored::Class::Text && s.bytes.data()) {
        String& out = var.stringForWrite();
        if (isAscii(reinterpret_cast<const unsigned char*>(s.bytes.data()), static_cast<int>(s.bytes.size())))
            out.bytes().assign(s.bytes);
        else
            out.assignUtf8(s.bytes);
        return;
    }
    var = columnValue(*p_, col, s, var.type() == Type::Any ? column(col).type.hostType() : var.type());
}

}  // namespace host::sql
