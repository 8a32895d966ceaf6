// Update: the changes of the buffers written to the update table.
#include "host/dw/datawindow.h"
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

int DataWindow::update(bool accept, bool resetFlags) {
    if (accept && acceptText() == -1) return -1;
    if (!updatable() || !trans_) return -1;
    if (raise("updatestart", {}) == 1) return -1;

    std::vector<int> keys = keyColumns();
    int whereMode = definition_ ? definition_->table.updateWhere : 0;
    const std::string savepoint = "host_dw_update";
    if (trans_->savepoint(savepoint) != 0) {
        raiseDbError(trans_->SQLDBCode, trans_->SQLErrText, String());
        return -1;
    }
    int32_t inserted = 0, updated = 0, deleted = 0;

    // The WHERE of a row: its key (original values) or its rowid; with
    // updatewhere 1 or 2 also the updatable or the modified columns.
    auto where = [&](Sql& q, const Row& r) -> bool {
        q.text += " WHERE ";
        bool first = true;
        auto orig = [&r](std::size_t i) -> const Value& { return r.original(i); };
        if (!keys.empty()) {
            for (int k : keys)
                whereItem(q, first, dbColumn(columns_[static_cast<std::size_t>(k - 1)]),
                          orig(static_cast<std::size_t>(k - 1)));
        } else if (r.hasRowid) {
            q.text += "rowid = ?";
            q.values.push_back(Value(r.rowid));
            first = false;
        } else {
            return false;
        }
        for (std::size_t i = 0; whereMode > 0 && i < columns_.size(); ++i) {
            const ColumnSpec& c = columns_[i];
            if (!c.updatable || c.key) continue;
            if (whereMode == 2 && !r.modified[i]) continue;
            whereItem(q, first, dbColumn(c), orig(i));
        }
        return !first;
    };

    // Runs one statement; false after raising dberror.
    auto run = [&](const Sql& q, BufferKind buffer, long row, bool mustChange) -> bool {
        auto st = trans_->prepare(String::fromBytes(q.text));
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
            err.dbCode = trans_->SQLDBCode;
            err.text = trans_->SQLErrText;
        }
        if (!err) return true;
        trans_->report(err);
        raiseDbError(err.dbCode, err.text, String::fromBytes(q.text), buffer, row);
        return false;
    };
    auto failed = [&] {
        // Undo this update's own statements; other pending work stays.
        int32_t code = trans_->SQLCode, db = trans_->SQLDBCode;
        String text = trans_->SQLErrText;
        trans_->rollbackTo(savepoint);
        trans_->release(savepoint);
        trans_->SQLCode = code;
        trans_->SQLDBCode = db;
        trans_->SQLErrText = text;
        return -1;
    };

    long n = 0;
    for (auto& r : buffers_.deleted) {
        ++n;
        if (r->isNew) continue;
        Sql q{"DELETE FROM " + updateTable_, {}};
        if (!where(q, *r) || !run(q, BufferKind::Delete, n, true)) return failed();
        ++deleted;
    }
    for (BufferKind b : {BufferKind::Primary, BufferKind::Filter}) {
        n = 0;
        for (auto& r : buffers_.of(b)) {
            ++n;
            if (!r->rowModified) continue;
            if (r->isNew) {
                std::string names, marks;
                Sql q;
                for (std::size_t i = 0; i < columns_.size(); ++i) {
                    const ColumnSpec& c = columns_[i];
                    if (!c.updatable || c.identity) continue;
                    if (!names.empty()) names += ", ", marks += ", ";
                    names += dbColumn(c);
                    marks += "?";
                    q.values.push_back(r->values[i]);
                }
                if (names.empty()) continue;
                q.text = "INSERT INTO " + updateTable_ + " (" + names + ") VALUES (" + marks + ")";
                if (!run(q, b, n, false)) return failed();
                r->rowid = trans_->connection()->lastInsertRowid();
                r->hasRowid = true;
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    if (columns_[i].identity) r->values[i] = Value(r->rowid).convertedTo(columns_[i].type);
                ++inserted;
            } else {
                Sql q{"UPDATE " + updateTable_ + " SET ", {}};
                bool any = false;
                for (std::size_t i = 0; i < columns_.size(); ++i) {
                    const ColumnSpec& c = columns_[i];
                    if (!c.updatable || !r->modified[i]) continue;
                    if (any) q.text += ", ";
                    q.text += dbColumn(c) + " = ?";
                    q.values.push_back(r->values[i]);
                    any = true;
                }
                if (!any) continue;
                if (!where(q, *r) || !run(q, b, n, true)) return failed();
                ++updated;
            }
        }
    }
    trans_->release(savepoint);
    trans_->reportSuccess(0, inserted + updated + deleted);
    if (resetFlags) resetUpdate();
    raise("updateend", {Value(inserted), Value(updated), Value(deleted)});
    return 1;
}

}  // namespace host::dw
