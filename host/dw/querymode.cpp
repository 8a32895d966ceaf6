// Query mode: criteria rows in place of the data, and the Retrieve they govern.
#include "host/dw/querymode.h"

#include <cctype>

#include "host/core/names.h"
#include "host/dw/datawindow.h"
#include "host/ui/messagebox.h"

namespace host::dw {

namespace {

std::string trimmedText(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

bool isOn(const std::string& v) {
    std::string l = lowerName(trimmedText(v));
    return l == "yes" || l == "true" || l == "1";
}

// The clauses a condition must come before, at the top level of a select.
bool endsWhere(const std::string& word) {
    static const char* const words[] = {"group", "having", "order", "limit", "union", "except", "intersect", "window"};
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// The words at the top level of a statement (outside quotes and
// parentheses), each with where it starts.
std::vector<std::pair<std::string, std::size_t>> topLevelWords(const std::string& sql) {
    std::vector<std::pair<std::string, std::size_t>> words;
    int depth = 0;
    for (std::size_t i = 0; i < sql.size();) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            std::size_t e = sql.find(close, i + 1);
            i = e == std::string::npos ? sql.size() : e + 1;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            std::size_t e = sql.find('\n', i);
            i = e == std::string::npos ? sql.size() : e + 1;
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t s = i;
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' ||
                                      static_cast<unsigned char>(sql[i]) >= 0x80))
                ++i;
            if (depth == 0) words.emplace_back(lowerName(sql.substr(s, i - s)), s);
            continue;
        }
        ++i;
    }
    return words;
}

}  // namespace

std::optional<Criterion> readCriterion(const String& cell) {
    std::string t = trimmedText(cell.bytes());
    if (t.empty()) return std::nullopt;
    static const char* const ops[] = {"<>", ">=", "<=", "=", ">", "<"};
    for (const char* op : ops) {
        std::size_t n = std::char_traits<char>::length(op);
        if (t.compare(0, n, op) == 0) return Criterion{op, String::fromBytes(trimmedText(t.substr(n)))};
    }
    if (t.size() >= 4 && lowerName(t.substr(0, 4)) == "like" &&
        (t.size() == 4 || std::isspace(static_cast<unsigned char>(t[4]))))
        return Criterion{"LIKE", String::fromBytes(trimmedText(t.substr(4)))};
    return Criterion{"=", String::fromBytes(t)};
}

std::string withCondition(const std::string& select, const std::string& condition) {
    std::string sql = select;
    while (!sql.empty() && (std::isspace(static_cast<unsigned char>(sql.back())) || sql.back() == ';')) sql.pop_back();
    if (condition.empty()) return sql;
    auto words = topLevelWords(sql);
    std::size_t where = std::string::npos, end = sql.size();
    bool pastFrom = false;
    for (auto& [w, at] : words) {
        if (w == "from") pastFrom = true;
        if (!pastFrom) continue;
        if (w == "where" && where == std::string::npos) {
            where = at;
        } else if (endsWhere(w)) {
            end = at;
            break;
        }
    }
    std::string tail = sql.substr(end);
    std::string head = trimmedText(sql.substr(0, end));
    if (where == std::string::npos) return head + " WHERE " + condition + (tail.empty() ? "" : " " + tail);
    std::string before = sql.substr(0, where + 5);
    std::string own = trimmedText(sql.substr(where + 5, end - where - 5));
    return before + " (" + own + ") AND " + condition + (tail.empty() ? "" : " " + tail);
}

// --- the DataWindow's side

bool DataWindow::queryMode() const {
    return query_ && query_->on;
}

const RowStore& DataWindow::dataRows() const {
    return query_ && query_->on && !query_->retrieving ? query_->data : store_;
}

std::vector<std::vector<String>> DataWindow::suspendQuery() {
    std::vector<std::vector<String>> criteria;
    // While the criteria's Retrieve runs the data is in place already: a
    // handler's Modify binds it, and the Retrieve settles query mode after.
    if (!queryMode() || query_->retrieving) return criteria;
    if (edit_.dirty() && focus_.row > 0 && focus_.column > 0)
        store_.store(*store_.row(focus_.row), focus_.column, Value(edit_.text()));
    for (long r = 1; r <= store_.count(); ++r) {
        std::vector<String> texts;
        const Row& row = *store_.row(r);
        for (std::size_t c = 0; c < static_cast<std::size_t>(store_.columnCount()); ++c) {
            const Value& v = store_.value(row, c);
            texts.push_back(v.isNull() ? String() : v.toString());
        }
        criteria.push_back(std::move(texts));
    }
    edit_.clear();
    std::swap(store_, query_->data);
    focus_ = query_->focus;
    view_.setFirstVisibleRow(query_->firstVisible, store_.count());
    query_.reset();
    bound_.clear();
    if (focus_.row > 0) edit_.load();
    return criteria;
}

void DataWindow::resumeQuery(bool keepCriteria, std::vector<std::vector<String>> criteria) {
    if (query_ && query_->retrieving) return;
    if (!definition_ || !isOn(definition_->datawindow.textOr("querymode").bytes())) return;
    // What a person typed in the edit of the data is dropped.
    edit_.clear();
    query_ = std::make_unique<QueryState>();
    query_->on = true;
    query_->focus = focus_;
    query_->firstVisible = view_.firstVisibleRow();
    std::swap(store_, query_->data);
    store_ = RowStore();
    // The criteria are texts, one column for each of the object's.
    std::vector<ColumnSpec> columns;
    for (const ColumnSpec& c : query_->data.columns()) {
        ColumnSpec q = ColumnSpec::make(c.name, Type::String, c.tabOrder);
        q.dbName = c.dbName;
        columns.push_back(std::move(q));
    }
    bool keep = keepCriteria && !criteria.empty() && criteria.front().size() == columns.size();
    store_.setColumns(std::move(columns));
    bound_.clear();
    long rows = std::max(visibleRowCount(), keep ? static_cast<long>(criteria.size()) : 1L);
    for (long r = 1; r <= rows; ++r) {
        Row& row = store_.insertNew(r);
        if (!keep || r > static_cast<long>(criteria.size())) continue;
        const auto& texts = criteria[static_cast<std::size_t>(r - 1)];
        for (std::size_t c = 0; c < texts.size(); ++c)
            if (!texts[c].empty()) store_.store(row, static_cast<int>(c + 1), Value(texts[c]));
    }
    view_.scrollToTop();
    focus_.row = 1;
    focus_.column = firstTabColumn();
    if (focus_.column == 0 && store_.columnCount() > 0) focus_.column = 1;
    edit_.load();
}

bool DataWindow::queryParameter(const std::string& name, Value& v) const {
    if (!query_ || !query_->retrieving) return false;
    for (auto& [n, value] : query_->condition.parameters)
        if (n == name) {
            v = value;
            return true;
        }
    return false;
}

std::string DataWindow::queryCondition(const std::string& select) const {
    if (!query_ || !query_->retrieving || select.empty()) return select;
    return withCondition(select, query_->condition.sql);
}

long DataWindow::retrieveCriteria(const std::vector<Value>& arguments) {
    // The cell being typed into counts as typed.
    if (edit_.dirty() && focus_.row > 0 && focus_.column > 0) {
        store_.store(*store_.row(focus_.row), focus_.column, Value(edit_.text()));
        edit_.load();
    }
    QueryCondition cond;
    std::string rowsSql;
    for (long r = 1; r <= store_.count(); ++r) {
        std::string rowSql;
        for (int c = 1; c <= store_.columnCount(); ++c) {
            const Value& cell = store_.value(*store_.row(r), static_cast<std::size_t>(c - 1));
            auto crit = cell.isNull() ? std::nullopt : readCriterion(cell.toString());
            if (!crit) continue;
            const ColumnSpec& spec = query_->data.spec(c);
            if (spec.dbName.empty()) continue;  // no database column to compare
            std::optional<Value> value;
            if (crit->op == "LIKE")
                value = Value(crit->value);
            else if (!crit->value.empty())
                value = EditSession::parseText(spec, crit->value);
            if (!value || value->isNull()) {
                ui::MessageBox("DataWindow Error",
                               String("Query criterion of ") + String::fromBytes(spec.name) + String(" in row ") +
                                   String(std::to_string(r)) + String(" is not a value of the column: ") +
                                   cell.toString(),
                               ui::Icon::StopSign);
                return -1;
            }
            std::string name = "_q" + std::to_string(cond.parameters.size() + 1);
            cond.parameters.emplace_back(name, std::move(*value));
            rowSql += (rowSql.empty() ? "" : " AND ") + spec.dbName + " " + crit->op + " :" + name;
        }
        if (!rowSql.empty()) rowsSql += (rowsSql.empty() ? "(" : " OR (") + rowSql + ")";
    }
    if (!rowsSql.empty()) cond.sql = "(" + rowsSql + ")";

    // The Retrieve runs on the data, set aside meanwhile, and leaves the criteria as they are.
    Focus criteriaFocus = focus_;
    long criteriaFirst = view_.firstVisibleRow();
    edit_.clear();
    std::swap(store_, query_->data);
    focus_ = query_->focus;
    bound_.clear();
    if (focus_.row > 0) edit_.load();
    query_->condition = std::move(cond);
    query_->retrieving = true;
    long result = retrieve(arguments);
    query_->retrieving = false;
    query_->condition = QueryCondition{};
    edit_.clear();
    query_->focus = focus_;
    query_->firstVisible = view_.firstVisibleRow();
    std::swap(store_, query_->data);
    focus_ = criteriaFocus;
    view_.setFirstVisibleRow(criteriaFirst, store_.count());
    bound_.clear();
    edit_.load();
    // A handler may have changed the object or turned query mode off meanwhile.
    bool still = definition_ && isOn(definition_->datawindow.textOr("querymode").bytes());
    if (!still || query_->data.columnCount() != store_.columnCount()) {
        auto criteria = suspendQuery();
        resumeQuery(true, std::move(criteria));
    }
    return result;
}

}  // namespace host::dw
