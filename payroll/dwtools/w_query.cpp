#include "payroll/dwtools/w_query.h"

#include <string>

#include "host/core/builtins_string.h"
#include "host/core/error.h"
#include "host/core/message.h"
#include "host/dw/dropdown.h"
#include "host/dw/syntax.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"
#include "payroll/dwtools/f_strip.h"

namespace paydesk {

namespace ui = host::ui;
using host::String;
using host::Value;

namespace {

const ui::Font kSong9{"宋体", -9};
const ui::Font kArial8{"Arial", -8, 400, 0};

std::string str(long n) {
    return std::to_string(n);
}

// A text as a code table's list between apostrophes.
std::string quotedList(const String& list) {
    return "'" + host::dw::encodeTilde(list, '\'') + "'";
}

std::optional<String> itemString(const host::dw::DataWindow& dw, long row, const char* column) {
    Value v = dw.getItemString(row, column);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

}  // namespace

const String* w_query::typeOf(long k) const {
    if (k < 1 || k > static_cast<long>(i_asztypes.size()) || i_asztypes[k - 1].empty()) return nullptr;
    return &i_asztypes[k - 1];
}

String w_query::wf_escapechars(host::rt::String a_szvalue) {
    if (a_szvalue.isNull()) return String();
    const std::string s = a_szvalue.get().bytes();
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x81 && i + 1 < s.size()) {
            out += s[i];
            out += s[++i];
            continue;
        }
        if (s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '"' || s[i] == '\'' || s[i] == '~') out += '~';
        out += s[i];
    }
    return host::Trim(String::fromBytes(out));
}

void w_query::wf_resetfind() {
    i_lrow = 0;
    host::nonNull(cb_find).setText(String("查询(&S)"));
}

int32_t w_query::wf_find(host::rt::Long) {
    return 0;
}

int32_t w_query::open() {
    auto& grid = host::nonNull(dw_criteria);
    i_dwtoacton = std::dynamic_pointer_cast<host::dw::DataWindowControl>(host::message().PowerObjectParm.toObject());
    i_lrow = 0;
    i_asztypes.clear();
    if (i_dwtoacton) {
        auto& dw = *i_dwtoacton;
        const long n = std::atol(dw.describe("datawindow.column.count").bytes().c_str());
        std::shared_ptr<host::dw::DataWindowChild> columns;
        grid.getChild("column_number", columns);
        i_asztypes.assign(n > 0 ? static_cast<std::size_t>(n) : 0, String());
        for (long k = 1; k <= n; ++k) {
            const std::string name = dw.describe("#" + str(k) + ".name").bytes();
            const Value header = f_strip(Value(dw.describe(name + "_t.text")));
            if (header.isNull() || header.toString() == String("!") || header.toString() == String("?")) continue;
            if (!columns) continue;
            const long r = columns->insertRow(0);
            columns->setItem(r, "column_name", header);
            columns->setItem(r, "column_number", Value(int32_t(k)));
            i_asztypes[k - 1] = dw.describe("#" + str(k) + ".coltype");
        }
    }
    grid.TriggerEvent("NewRow");
    return 0;
}

void w_query::typeRow(long row, long k) {
    auto& grid = host::nonNull(dw_criteria);
    grid.modify(String("value.values=''"));
    grid.setItem(row, "column_datatype", Value(*typeOf(k)));
    if (!i_dwtoacton) return;
    auto& dw = *i_dwtoacton;
    const std::string c = dw.describe("#" + str(k) + ".name").bytes();
    const String values = dw.describe(c + ".values");
    if (values != String("?") && values != String("!"))
        grid.modify(String::fromBytes("value.values=" + quotedList(values)));
    if (dw.describe(c + ".edit.style") == String("dddw")) {
        const std::string data = dw.describe(c + ".dddw.datacolumn").bytes();
        const std::string display = dw.describe(c + ".dddw.displaycolumn").bytes();
        std::shared_ptr<host::dw::DataWindowChild> child;
        std::string list;
        if (dw.getChild(c, child) == 1 && child) {
            for (long r = 1; r <= child->rowCount(); ++r) {
                const Value d = child->getItem(r, data), p = child->getItem(r, display);
                list += (p.isNull() ? std::string() : p.toString().bytes()) + "\t" +
                        (d.isNull() ? std::string() : d.toString().bytes()) + "/";
            }
        }
        grid.modify(String::fromBytes("value.values=" + quotedList(String::fromBytes(list))));
    }
}

int32_t w_query::dw_criteria_itemchanged(host::rt::Long row, Value, host::rt::String data) {
    auto& grid = host::nonNull(dw_criteria);
    const long r = grid.getRow();
    const long t = grid.rowCount();
    const String column = grid.getColumnName();
    const String s = data.isNull() ? String() : data.get();
    (void)row;
    if (column == String("value")) {
        // The value must fit the row's column before it is stored.
        const Value type = grid.getItemString(r, "column_datatype");
        if (!type.isNull() && !query::valueFits(type.toString(), s)) return 1;
    }
    // Stored now, so that what follows reads the new value.
    grid.acceptText();
    if (column == String("column_number")) {
        const long k = std::atol(s.bytes().c_str());
        // An index outside the list leaves the row as it is.
        if (typeOf(k)) typeRow(r, k);
        return 0;
    }
    if (column == String("join_operator")) {
        if (r == t && !grid.getItemNumber(r, "column_number").isNull()) {
            grid.TriggerEvent("NewRow");
        } else if (host::Trim(s).empty() && t > 1 && r != t) {
            grid.setRow(r + 1);
            grid.TriggerEvent("DeleteRow");
        }
    }
    return 0;
}

std::vector<query::Criterion> w_query::criteria() const {
    const auto& grid = host::nonNull(dw_criteria);
    std::vector<query::Criterion> rows;
    for (long r = 1; r <= grid.rowCount(); ++r) {
        query::Criterion c;
        const Value k = grid.getItemNumber(r, "column_number");
        if (!k.isNull()) c.column = static_cast<long>(k.toDouble());
        if (c.column && typeOf(*c.column)) {
            switch (query::operatorColumnFor(*typeOf(*c.column))) {
                case query::OperatorColumn::Text:
                    c.op = itemString(grid, r, "string_operators");
                    break;
                case query::OperatorColumn::DateTime:
                    c.op = itemString(grid, r, "datetime_operators");
                    break;
                case query::OperatorColumn::Number:
                    c.op = itemString(grid, r, "numeric_operators");
                    break;
            }
        }
        c.value = itemString(grid, r, "value");
        const Value d = grid.getItemDateTime(r, "datetime_value");
        if (!d.isNull()) c.date = d.toDateTime();
        c.join = itemString(grid, r, "join_operator");
        rows.push_back(std::move(c));
    }
    return rows;
}

query::Built w_query::statement() const {
    std::vector<query::Column> columns;
    String base;
    if (i_dwtoacton) {
        base = i_dwtoacton->describe("datawindow.table.select");
        // A painted statement is given as SQL.
        if (const auto* d = i_dwtoacton->definition(); d && d->table.hasRetrieve()) base = d->table.selectSql();
        for (std::size_t k = 1; k <= i_asztypes.size(); ++k)
            columns.push_back({i_dwtoacton->describe("#" + str(static_cast<long>(k)) + ".dbname"), i_asztypes[k - 1]});
    }
    return query::buildSelect(base, columns, criteria());
}

int32_t w_query::cb_find_clicked() {
    auto& grid = host::nonNull(dw_criteria);
    if (grid.acceptText() != 1) return 0;  // the value typed last was refused
    const query::Built built = statement();
    if (built.incompleteRow > 0) {
        ui::MessageBox(
            String("提示"),
            String("第") + String(str(built.incompleteRow)) + String("行条件不完整:请选择条件并输入值,或清空这一行。"),
            ui::Icon::Exclamation);
        grid.setRow(built.incompleteRow);
        grid.setFocus();
        return 0;
    }
    ui::CloseWithReturn(*this, Value(built.sql));
    return 0;
}

int32_t w_query::cb_1_clicked() {
    ui::CloseWithReturn(*this, Value(String("kvq")));
    return 0;
}

int32_t w_query::cbx_case_sensitive_clicked() {
    wf_resetfind();
    return 0;
}

namespace {
using W = w_query;
}

HOST_REGISTER_CLASS(w_query, "window", [](host::ClassBuilder<W>& c) {
    c.variable("i_lrow", &W::i_lrow);
    c.function("wf_escapechars", &W::wf_escapechars);
    c.function("wf_resetfind", &W::wf_resetfind);
    c.function("wf_find", &W::wf_find);
    // clang-format off
    ui::controlTable(c,
        {{"WindowType", int16_t(ui::WindowType::Response)}, {"X", 1184}, {"Y", 564}, {"Width", 1774},
         {"Height", 1100}, {"TitleBar", true}, {"Title", "条件查询"}, {"BackColor", 12632256}}, {
        {&W::st_1, "statictext", "st_1", 50, 48, 398, 76, 0, "请输入查询条件", kSong9, ui::Color(33554432),
         ui::Color(67108864), {{"Enabled", false}}},
        {&W::cb_1, "commandbutton", "cb_1", 1330, 876, 352, 96, 30, "取消", kSong9},
        {&W::cbx_case_sensitive, "checkbox", "cbx_case_sensitive", 151, 980, 681, 72, 0, "Case &Sensitive Search",
         kArial8, {}, ui::Color(12632256), {{"Visible", false}, {"Checked", false}}},
        {&W::cb_find, "commandbutton", "cb_find", 901, 880, 352, 92, 20, "确定", kSong9},
        {&W::dw_criteria, "u_dw", "dw_criteria", 32, 132, 1691, 688, 10, {}, {}, {}, {},
         {{"DataObject", "d_find"}, {"HScrollBar", true}, {"VScrollBar", true}, {"Resizable", true}}},
    });
    // clang-format on
    c.event("open", &W::open);
    c.control("cb_1").event("clicked", &W::cb_1_clicked);
    c.control("cbx_case_sensitive").event("clicked", &W::cbx_case_sensitive_clicked);
    c.control("cb_find").event("clicked", &W::cb_find_clicked);
    c.control("dw_criteria").event("itemchanged", &W::dw_criteria_itemchanged);
});

}  // namespace paydesk
