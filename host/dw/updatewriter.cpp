// The update writer: the changes of the buffers written to the update table.
#include "host/dw/updatewriter.h"

#include <algorithm>

#include "host/core/names.h"
#include "host/sql/transaction.h"

namespace host::dw {

namespace {

struct Sql {
    std::string text;
    std::vector<Value> values;
};

// "col = ?" for a value, "col IS NULL" for a null one.
void whereItem(Sql& q, bool& first, const std::string& column, const Value& v) {
    if (!first) q.text += " AND ";
    first = false;
    if (v.isNull()) {
        q.text += column + " IS NULL";
    } else {
        q.text += column + " = ?";
        q.values.push_back(v);
    }
}

}  // namespace

bool UpdateWriter::updatable(const RowStore& rows) const {
    if (table_.empty()) return false;
    const auto& columns = rows.columns();
    return std::any_of(columns.begin(), columns.end(), [](const ColumnSpec& c) { return c.updatable; });
}

std::vector<int> UpdateWriter::keyColumns(const RowStore& rows, sql::Transaction* transaction) const {
    const auto& columns = rows.columns();
    std::vector<int> keys;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].key) keys.push_back(static_cast<int>(i + 1));
    if (!keys.empty() || !transaction || !transaction->connection() || table_.empty()) return keys;
    for (const std::string& k : transaction->connection()->primaryKey(table_)) {
        int found = 0;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (sameName(dbColumn(columns[i]), k)) found = static_cast<int>(i + 1);
        if (!found) return {};
        keys.push_back(found);
    }
    return keys;
}

std::string UpdateWriter::dbColumn(const ColumnSpec& c) {
    const std::string& n = c.dbName.empty() ? c.name : c.dbName;
    auto dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(dot + 1);
}

std::optional<UpdateWriter::Counts> UpdateWriter::write(RowStore& rows, sql::Transaction& trans, int whereMode,
                                                        const OnError& onError) const {
    const auto& columns = rows.columns();
    std::vector<int> keys = keyColumns(rows, &trans);
    const std::string savepoint = "host_dw_update";
    if (trans.savepoint(savepoint) != 0) {
        onError(trans.SQLDBCode, trans.SQLErrText, String(), BufferKind::Primary, 0);
        return std::nullopt;
    }
    Counts counts;

    // The WHERE of a row: its key (original values) or its rowid; with
    // updatewhere 1 or 2 also the updatable or the modified columns.
    auto where = [&](Sql& q, const Row& r) -> bool {
        q.text += " WHERE ";
        bool first = true;
        auto orig = [&](std::size_t i) { return rows.original(r, i); };
        if (!keys.empty()) {
            for (int k : keys)
                whereItem(q, first, dbColumn(columns[static_cast<std::size_t>(k - 1)]),
                          orig(static_cast<std::size_t>(k - 1)));
        } else if (r.hasRowid) {
            q.text += "rowid = ?";
            q.values.push_back(Value(r.rowid));
            first = false;
        } else {
            return false;
        }
        for (std::size_t i = 0; whereMode > 0 && i < columns.size(); ++i) {
            const ColumnSpec& c = columns[i];
            if (!c.updatable || c.key) continue;
            if (whereMode == 2 && !rows.itemModified(r, i)) continue;
            whereItem(q, first, dbColumn(c), orig(i));
        }
        return !first;
    };

    // Runs one statement; false after telling onError.
    auto run = [&](const Sql& q, BufferKind buffer, long row, bool mustChange) -> bool {
        auto st = trans.prepare(String::fromBytes(q.text));
        sql::SqlError err;
        if (st) {
            for (std::size_t i = 0; i < q.values.size(); ++i) st->bind(static_cast<int>(i + 1), q.values[i]);
            if (st->step() == sql::Statement::Step::Error) {
                err = st->error();
            } else if (mustChange && st->changes() == 0) {
                // The row is no longer there as it was read.
                err.code = -1;
                err.dbCode = -3;
                err.text = "Row changed between retrieve and update.";
            }
        } else {
            err.code = -1;
            err.dbCode = trans.SQLDBCode;
            err.text = trans.SQLErrText;
        }
        if (!err) return true;
        trans.report(err);
        onError(err.dbCode, err.text, String::fromBytes(q.text), buffer, row);
        return false;
    };
    auto failed = [&]() -> std::optional<Counts> {
        // Undo this update's own statements; other pending work stays.
        int32_t code = trans.SQLCode, db = trans.SQLDBCode;
        String text = trans.SQLErrText;
        trans.rollbackTo(savepoint);
        trans.release(savepoint);
        trans.SQLCode = code;
        trans.SQLDBCode = db;
        trans.SQLErrText = text;
        return std::nullopt;
    };

    const Buffers& buffers = rows.buffers();
    long n = 0;
    for (uint32_t slot : buffers.deleted) {
        ++n;
        const Row& r = rows.atSlot(slot);
        if (r.isNew) continue;
        Sql q{"DELETE FROM " + table_, {}};
        if (!where(q, r) || !run(q, BufferKind::Delete, n, true)) return failed();
        ++counts.deleted;
    }
    for (BufferKind b : {BufferKind::Primary, BufferKind::Filter}) {
        for (n = 1; n <= rows.count(b); ++n) {
            Row& r = *rows.row(n, b);
            if (!r.rowModified) continue;
            if (r.isNew) {
                std::string names, marks;
                Sql q;
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const ColumnSpec& c = columns[i];
                    if (!c.updatable || c.identity) continue;
                    if (!names.empty()) names += ", ", marks += ", ";
                    names += dbColumn(c);
                    marks += "?";
                    q.values.push_back(rows.value(r, i));
                }
                if (names.empty()) continue;
                q.text = "INSERT INTO " + table_ + " (" + names + ") VALUES (" + marks + ")";
                if (!run(q, b, n, false)) return failed();
                r.rowid = trans.connection()->lastInsertRowid();
                r.hasRowid = true;
                for (std::size_t i = 0; i < columns.size(); ++i)
                    if (columns[i].identity) rows.put(r, i, Value(r.rowid).convertedTo(columns[i].type));
                ++counts.inserted;
            } else {
                Sql q{"UPDATE " + table_ + " SET ", {}};
                bool any = false;
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const ColumnSpec& c = columns[i];
                    if (!c.updatable || !rows.itemModified(r, i)) continue;
                    if (any) q.text += ", ";
                    q.text += dbColumn(c) + " = ?";
                    q.values.push_back(rows.value(r, i));
                    any = true;
                }
                if (!any) continue;
                if (!where(q, r) || !run(q, b, n, true)) return failed();
                ++counts.updated;
            }
        }
    }
    trans.release(savepoint);
    trans.reportSuccess(0, counts.inserted + counts.updated + counts.deleted);
    return counts;
}

}  // namespace host::dw
