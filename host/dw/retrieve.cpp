// SetTransObject, Retrieve and Update.
#include <cctype>

#include "host/core/names.h"
#include "host/dw/datawindow.h"
#include "host/sql/transaction.h"

namespace host::dw {

namespace {

// Where the select list ends: the first FROM outside strings, quotes and parentheses.
std::size_t topLevelFrom(const std::string& sql) {
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            quote = c == '[' ? ']' : c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == 'f' || c == 'F') && i > 0 &&
                   std::isspace(static_cast<unsigned char>(sql[i - 1])) && sql.size() >= i + 5 &&
                   lowerName(sql.substr(i, 4)) == "from" &&
                   (i + 4 == sql.size() || std::isspace(static_cast<unsigned char>(sql[i + 4])))) {
            return i;
        }
    }
    return std::string::npos;
}

}  // namespace

int DataWindow::setTransObject(sql::Transaction* transaction) {
    trans_ = transaction;
    return 1;
}

long DataWindow::retrieve(const std::vector<Value>& arguments) {
    if (query_ && query_->on && !query_->retrieving) return retrieveCriteria(arguments);
    long start = raise("retrievestart", {});
    if (start == 1) return -1;
    bool append = start == 2;
    retrieveArguments_ = arguments;  // expressions name them
    edit_.drop();
    retrieveChildren();  // their display values are ready with the rows
    // The rows dropped lend their cells' room to the rows read in their
    // place; what is left of it goes when the retrieve ends (compact()).
    if (!append) {
        store_.clearKeepingRoom();
        view_.scrollToTop();
    }
    if (!definition_ || definition_->isExternal()) {
        // No database source: nothing to fetch.
        settleCurrentRow(!append);
        raise("retrieveend", {Value(int32_t(rowCount()))});
        return append ? rowCount() : 0;
    }
    if (!trans_) {
        settleCurrentRow(!append);
        return -1;
    }
    std::string why;
    std::string sql = queryCondition(definition_->table.selectSql(&why).bytes());
    if (sql.empty()) {
        // A painter's statement that cannot be read: no SQL to run.
        trans_->report(sql::SqlError{-1, 0, String::fromBytes(why)});
        raiseDbError(0, String::fromBytes(why), definition_->table.retrieve);
        settleCurrentRow(!append);
        return -1;
    }
    // Rows of a table without a key are named by rowid, fetched behind the columns.
    bool withRowid = updatable() && writer_.keyColumns(store_, trans_).empty();
    std::unique_ptr<sql::Statement> st;
    if (withRowid) {
        std::size_t from = topLevelFrom(sql);
        if (from != std::string::npos) {
            std::string s = sql.substr(0, from) + ", " + writer_.table() + ".rowid " + sql.substr(from);
            st = trans_->prepare(String::fromBytes(s));
        }
        if (!st) withRowid = false;
    }
    if (!st) st = trans_->prepare(String::fromBytes(sql));
    auto fail = [&](const String& syntax) {
        raiseDbError(trans_->SQLDBCode, trans_->SQLErrText, syntax);
        settleCurrentRow(!append);
        return -1L;
    };
    if (!st) return fail(String::fromBytes(sql));
    // Retrieval arguments by name (":name"), or in order for "?".
    const auto& declared = definition_->table.arguments;
    int unnamed = 0;
    for (int i = 1; i <= st->parameterCount(); ++i) {
        const std::string& name = st->parameterName(i);
        if (Value q; queryParameter(name, q)) {
            st->bind(i, q);
            continue;
        }
        std::size_t index = declared.size();
        if (name == "?" || name.empty()) {
            index = static_cast<std::size_t>(unnamed++);
        } else {
            for (std::size_t a = 0; a < declared.size(); ++a)
                if (sameName(declared[a].name, name)) index = a;
        }
        Value v = index < arguments.size() ? arguments[index] : Value();
        if (index < declared.size() && !v.isNull()) v = v.convertedTo(declared[index].valueType());
        st->bind(i, v);
    }
    int cols = std::min(st->columnCount() - (withRowid ? 1 : 0), columnCount());
    const auto& columns = store_.columns();
    long fetched = 0;
    // Whole numbers go in as numbers where the statement's column is no decimal.
    std::vector<char> wholeAsIs(columns.size());
    for (int c = 0; c < cols; ++c) wholeAsIs[static_cast<std::size_t>(c)] = st->column(c).type.kind != sql::ColumnKind::Decimal;
    Cells& cells = store_.readCells();
    for (;;) {
        auto step = st->step();
        if (step == sql::Statement::Step::Error) {
            trans_->report(st->error());
            return fail(st->sql());
        }
        if (step != sql::Statement::Step::Row) break;
        // Each column read once and pushed into its cells as valueAs() would
        // give it: the commonest cells (nulls, whole numbers, texts) straight.
        Row& r = store_.appendRead();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Type target = columns[i].type;
            if (i >= static_cast<std::size_t>(cols)) {
                cells.pushNull(i);
                continue;
            }
            const auto s = st->stored(static_cast<int>(i));
            using Class = sql::Statement::Stored::Class;
            if (s.storage == Class::Null && target != Type::Any) {
                cells.pushNull(i);
            } else if (s.storage == Class::Whole && wholeAsIs[i] &&
                       (target == Type::LongLong ||
                        (target == Type::Long && s.whole >= INT32_MIN && s.whole <= INT32_MAX))) {
                cells.pushWhole(i, s.whole);
            } else if (s.storage == Class::Text && target == Type::String && s.bytes.data()) {
                cells.pushUtf8(i, s.bytes);
            } else {
                cells.pushValue(i, st->valueOf(static_cast<int>(i), s, target));
            }
        }
        if (withRowid) {
            r.rowid = st->valueAs(st->columnCount() - 1, Type::LongLong).toLongLong();
            r.hasRowid = true;
        }
        ++fetched;
    }
    store_.compact();
    trans_->reportSuccess(fetched ? 0 : 100, fetched);
    if (!filterText_.empty()) filterRows();
    if (!sortText_.empty()) sortRows();
    settleCurrentRow(!append);
    raise("retrieveend", {Value(int32_t(rowCount()))});
    return rowCount();
}

int DataWindow::update(bool accept, bool resetFlags) {
    if (accept && acceptText() == -1) return -1;
    if (!updatable() || !trans_ || queryMode()) return -1;
    if (raise("updatestart", {}) == 1) return -1;
    int whereMode = definition_ ? definition_->table.updateWhere : 0;
    auto written = writer_.write(store_, *trans_, whereMode,
                                 [this](int32_t dbCode, const String& text, const String& syntax, BufferKind b,
                                        long row) { raiseDbError(dbCode, text, syntax, b, row); });
    if (!written) return -1;
    if (resetFlags) resetUpdate();
    raise("updateend", {Value(written->inserted), Value(written->updated), Value(written->deleted)});
    return 1;
}

}  // namespace host::dw
