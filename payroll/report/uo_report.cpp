#include "payroll/report/uo_report.h"

#include <cctype>

#include "host/core/application.h"
#include "host/core/builtins_file.h"
#include "host/core/pointer.h"
#include "host/dw/control.h"
#include "host/dw/datastore.h"
#include "host/dw/syntax.h"
#include "host/sql/transaction.h"
#include "host/ui/messagebox.h"
#include "host/win32/profile.h"
#include "payroll/calc/formulas.h"
#include "payroll/common/nv_compression.h"
#include "payroll/common/nvo_public_function.h"

namespace paydesk {
namespace rt = host::rt;
using host::String;
using host::Value;

namespace {

const char* const kIni = "salary.ini";
const char* const kDefaultCustomer = "Corvane财务科";
constexpr long kDefaultRows = 20;

std::string bytesOf(const Value& v) {
    return v.isNull() ? std::string() : v.toString().bytes();
}

bool digits(const std::string& s, std::size_t most) {
    if (s.empty() || s.size() > most) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

// Blanks around a year or month are dropped, as the month-end drops them
// when it names the archive.
std::string trimBlanks(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The whole file, however long; empty when it cannot be opened.
std::string readWhole(const String& path) {
    std::string text;
    const int f = host::FileOpen(path, host::FileMode::StreamMode, host::FileAccess::Read, host::FileLock::LockRead);
    if (f < 0) return text;
    host::Blob block;
    while (host::FileRead(f, block) > 0) text += block.bytes;
    host::FileClose(f);
    return text;
}

host::sql::Transaction* gtranFox() {
    auto* app = host::Application::current();
    if (!app || !app->hasProperty("gtran_fox")) return nullptr;
    return dynamic_cast<host::sql::Transaction*>(app->global("gtran_fox").toObject().get());
}

host::dw::DataWindow* engineOf(const Value& target) {
    return dynamic_cast<host::dw::DataWindow*>(target.toObject().get());
}

String trimSpaces(const String& s) {
    return String::fromBytes(trimBlanks(s.bytes()));
}

}  // namespace

// ---------------------------------------------------------------------------

Value s_preview_parameter::value() const {
    return Value::structure("s_preview_parameter", {{"i_datawindow_type", Value(i_datawindow_type)},
                                                    {"dw_datawindow_name", dw_datawindow_name},
                                                    {"s_datawindow_syntax", Value(s_datawindow_syntax)},
                                                    {"s_datastore", s_datastore},
                                                    {"s_ffn", Value(s_ffn)},
                                                    {"s_ffy", Value(s_ffy)},
                                                    {"s_mode", Value(s_mode)},
                                                    {"s_other", Value(s_other)}});
}

s_preview_parameter s_preview_parameter::from(const Value& record) {
    auto text = [&](const char* f) {
        const Value* v = record.field(f);
        return v && !v->isNull() ? v->toString() : String();
    };
    auto object = [&](const char* f) {
        const Value* v = record.field(f);
        return v ? *v : Value::null(host::Type::Object);
    };
    s_preview_parameter p;
    const Value* type = record.field("i_datawindow_type");
    p.i_datawindow_type = type ? type->toInteger() : int16_t{0};
    p.dw_datawindow_name = object("dw_datawindow_name");
    p.s_datawindow_syntax = text("s_datawindow_syntax");
    p.s_datastore = object("s_datastore");
    p.s_ffn = text("s_ffn");
    p.s_ffy = text("s_ffy");
    p.s_mode = text("s_mode");
    p.s_other = text("s_other");
    return p;
}

// ---------------------------------------------------------------------------

uo_report::uo_report() = default;
uo_report::~uo_report() = default;

int32_t uo_report::create() {
    triggerEvent("constructor");
    return 0;
}

int32_t uo_report::destroy() {
    triggerEvent("destructor");
    return 0;
}

int32_t uo_report::constructor() {
    iuo_func =
        std::dynamic_pointer_cast<nvo_public_function>(host::ClassRegistry::instance().create("nvo_public_function"));
    if (iuo_func) iuo_func->triggerEvent("create");
    iuo_comp = std::dynamic_pointer_cast<nv_compression>(host::ClassRegistry::instance().create("nv_compression"));
    if (iuo_comp) iuo_comp->triggerEvent("create");
    return 0;
}

int32_t uo_report::destructor() {
    if (iuo_func) iuo_func->triggerEvent("destroy");
    iuo_func.reset();
    if (iuo_comp) iuo_comp->triggerEvent("destroy");
    iuo_comp.reset();
    return 0;
}

const std::string& uo_report::unitCondition() {
    static const std::string c = R"(EXP1 =~"~~~"dwb~~~".~~~"dw_id~~~"~"   OP =~"=~"    EXP2 =~":dw_id~")";
    return c;
}

std::optional<std::string> uo_report::switchedCondition(const std::string& level) {
    const char* table = level == "l" ? "kml" : level == "k" ? "kmk" : level == "x" ? "kmx" : nullptr;
    if (!table) return std::nullopt;
    const std::string t = table;
    return R"(EXP1 =~"~~~")" + t + R"(~~~".~~~")" + t + R"(_id~~~"~"   OP =~"=~"    EXP2 =~":dw_id~")";
}

long uo_report::fillCount(long count, long rows) {
    return rows - count % rows;
}

long uo_report::rowsSetting() {
    std::string t = trimBlanks(host::win32::ProfileString(String(kIni), "report", "rows", String("20")).bytes());
    if (!digits(t, 9)) return kDefaultRows;
    const long n = std::stol(t);
    return n >= 1 ? n : kDefaultRows;
}

// The shared procedure on a target that has passed the argument checks.
int16_t uo_report::run(host::dw::DataWindow& target, const Job& job, const String& dw_id, const String& ffn,
                       const String& ffy, const String& isgive) {
    // The layout's path under the program folder.
    const String location = iuo_func ? iuo_func->uf_application_getlocation().get() : String();
    String relative;
    switch (job.layout) {
        case Layout::SalaryTable:
            relative = String("dyntax\\datawin.dws");
            break;
        case Layout::SavedSalaryTable:
            relative = String::fromBytes("old\\g" + ffn.bytes() + ffy.bytes() + ".dws");
            break;
        case Layout::Summary:
            relative = String("dynrep2\\datawin.dws");
            break;
        case Layout::PaySlips:
            relative = String("dynbar\\datawin.dws");
            break;
    }
    const String path = location + relative;
    if (job.layout == Layout::SavedSalaryTable && !host::FileExists(path)) {
        host::ui::MessageBox(String("用户信息"), String("没有相应的报表格式!"));
        return -1;
    }
    host::SetPointer(host::Pointer::HourGlass);
    std::string text = readWhole(path);
    if (job.archiveMode) {
        const std::string prefix = "p" + ffn.bytes() + ffy.bytes();
        for (const char* table : {"gzb", "dwb", "ryb"}) text = calc::replaceAll(text, table, prefix + table);
    }
    const long rows = rowsSetting();
    const String left = host::win32::ProfileString(String(kIni), "report", "left", String("110"));
    const String top = host::win32::ProfileString(String(kIni), "report", "top", String("96"));

    // A control tells its front end of the new object.
    auto* control = dynamic_cast<host::dw::DataWindowControl*>(&target);
    const int created = control ? control->create(String::fromBytes(text)) : target.create(String::fromBytes(text));
    if (created != 1) return -1;

    if (job.wizard) {
        const std::string statement = bytesOf(target.objectProperty("DataWindow.Table.Select"));
        std::string changed = statement;
        if (auto to = switchedCondition(*job.wizard)) {
            if (statement.find(unitCondition()) == std::string::npos) return -1;
            changed = calc::replaceAll(statement, unitCondition(), *to);
        }
        target.setObjectProperty("DataWindow.Table.Select", Value(String::fromBytes(changed)));
    }

    if (job.archiveMode) {
        host::sql::Transaction* fox = gtranFox();
        if (fox && !fox->isConnected()) fox->connect();
        if (!fox || !fox->isConnected()) {
            const String why = fox ? fox->SQLErrText : String();
            host::ui::MessageBox(String("用户信息"),
                                 String("未能连接月档案数据库!") + (why.empty() ? String() : String("\n") + why),
                                 host::ui::Icon::StopSign);
            return -1;
        }
        target.setTransObject(fox);
    } else {
        target.setTransObject(&host::sql::sqlca());
    }

    long count = 0;
    if (job.retrieveArgs > 0) {
        std::vector<Value> args{Value(dw_id)};
        if (job.integers) {
            args.push_back(Value(static_cast<int16_t>(std::stoi(ffn.bytes()))));
            args.push_back(Value(static_cast<int16_t>(std::stoi(ffy.bytes()))));
        } else {
            args.push_back(Value(ffn));
            args.push_back(Value(ffy));
        }
        if (job.retrieveArgs == 4) args.push_back(Value(isgive));
        count = target.retrieve(args);
        if (count < 0) return -1;
    }

    target.modify(String::fromBytes("DataWindow.Print.Margin.Left='" + host::dw::encodeTilde(left, '\'') + "'"));
    target.modify(String::fromBytes("DataWindow.Print.Margin.Top='" + host::dw::encodeTilde(top, '\'') + "'"));
    if (job.customer && target.describe("sorvenhald.type").bytes() == "text")
        target.setObjectProperty("sorvenhald.Text", Value(of_getcustomer().get()));
    if (job.fill) {
        for (long j = fillCount(count, rows); j > 0; --j) target.insertRow(0);
        target.groupCalc();
    }
    return 1;
}

// Checks what every print function is given, then runs the procedure.
int16_t uo_report::prepare(const Value& target, Job job, const S& dw_id, const S& ffn, const S& ffy, const S& isgive,
                           const S* mode) {
    host::dw::DataWindow* dw = engineOf(target);
    if (!dw) return -1;
    const std::string y = trimBlanks(bytesOf(ffn)), m = trimBlanks(bytesOf(ffy));
    if (!digits(y, 4) || !digits(m, 2)) return -1;
    job.archiveMode = mode && !mode->isNull() && mode->get().bytes() == "old";
    return run(*dw, job, dw_id.isNull() ? String() : dw_id.get(), String::fromBytes(y), String::fromBytes(m),
               isgive.isNull() ? String() : isgive.get());
}

// ---------------------------------------------------------------------------
// The overloads.

namespace {
uo_report::Job jobFor(uo_report::Layout layout) {
    uo_report::Job j;
    j.layout = layout;
    return j;
}
}  // namespace

int16_t uo_report::of_print_all(DS& ads_report, S as_ffn, S as_ffy) {
    Job j = jobFor(Layout::Summary);
    j.retrieveArgs = 0, j.fill = false;
    return prepare(ads_report, j, S(), as_ffn, as_ffy, S(), nullptr);
}
int16_t uo_report::of_print_all(DW& ads_report, S as_ffn, S as_ffy) {
    Job j = jobFor(Layout::Summary);
    j.retrieveArgs = 0, j.fill = false;
    return prepare(ads_report, j, S(), as_ffn, as_ffy, S(), nullptr);
}

int16_t uo_report::of_print_gzb(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive) {
    return prepare(ads_report, jobFor(Layout::SalaryTable), as_dw_id, as_ffn, as_ffy, as_isgive, nullptr);
}
int16_t uo_report::of_print_gzb(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive) {
    Job j = jobFor(Layout::SalaryTable);
    j.integers = true;
    return prepare(adw_report, j, as_dw_id, as_ffn, as_ffy, as_isgive, nullptr);
}
int16_t uo_report::of_print_gzb(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode) {
    return prepare(ads_report, jobFor(Layout::SalaryTable), as_dw_id, as_ffn, as_ffy, as_isgive, &mode);
}
int16_t uo_report::of_print_gzb(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode) {
    Job j = jobFor(Layout::SavedSalaryTable);
    j.integers = true;
    return prepare(adw_report, j, as_dw_id, as_ffn, as_ffy, as_isgive, &mode);
}

int16_t uo_report::of_print_bar(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive) {
    Job j = jobFor(Layout::PaySlips);
    j.retrieveArgs = 3, j.integers = true, j.fill = false, j.customer = false;
    return prepare(adw_report, j, as_dw_id, as_ffn, as_ffy, as_isgive, nullptr);
}
int16_t uo_report::of_print_bar(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode) {
    // A closed month has no pay-slip layout of its own: its salary table is printed.
    Job j = jobFor(Layout::SavedSalaryTable);
    j.retrieveArgs = 4, j.integers = true, j.fill = false, j.customer = false;
    return prepare(adw_report, j, as_dw_id, as_ffn, as_ffy, as_isgive, &mode);
}
int16_t uo_report::of_print_bar(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive) {
    Job j = jobFor(Layout::PaySlips);
    j.retrieveArgs = 3, j.fill = false, j.customer = false;
    return prepare(ads_report, j, as_dw_id, as_ffn, as_ffy, as_isgive, nullptr);
}
int16_t uo_report::of_print_bar(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode) {
    Job j = jobFor(Layout::PaySlips);
    j.retrieveArgs = 3, j.fill = false, j.customer = false;
    return prepare(ads_report, j, as_dw_id, as_ffn, as_ffy, as_isgive, &mode);
}

int16_t uo_report::of_print_wizard(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S as_wizard) {
    Job j = jobFor(Layout::SalaryTable);
    j.integers = true;
    j.wizard = bytesOf(as_wizard);
    return prepare(adw_report, j, as_dw_id, as_ffn, as_ffy, as_isgive, nullptr);
}

// ---------------------------------------------------------------------------
// The customer's name: the serial of "salary.ini" looked up in "area.dat".

rt::String uo_report::of_getcustomer() {
    const String serial = trimSpaces(host::win32::ProfileString(String(kIni), "report", "customer", String("kvq")));
    String name(kDefaultCustomer);
    host::Blob list;
    if (!iuo_comp || iuo_comp->of_uncompress_mem(list, String("area.dat")) != 1) return name;
    host::dw::DataStore ds;
    if (ds.setDataObject("d_area") != 1) return name;
    ds.importString(String::fromBytes(list.bytes));
    // Compared as they are: a serial is no part of an expression.
    for (long r = 1; r <= ds.rowCount(); ++r) {
        const Value v = ds.getItemString(r, "serial");
        if (!v.isNull() && v.toString() == serial) {
            const Value n = ds.getItemString(r, "name");
            name = n.isNull() ? String() : n.toString();
            break;
        }
    }
    return trimSpaces(name);
}

// ---------------------------------------------------------------------------

namespace {
using R = uo_report;
template <class... A>
using Fn = int16_t (R::*)(A...);
}  // namespace

HOST_REGISTER_CLASS(uo_report, "nonvisualobject", [](host::ClassBuilder<uo_report>& c) {
    c.event("create", &R::create);
    c.event("destroy", &R::destroy);
    c.event("constructor", &R::constructor);
    c.event("destructor", &R::destructor);
    c.function("of_print_all", static_cast<Fn<R::DS&, R::S, R::S>>(&R::of_print_all));
    c.function("of_print_all", static_cast<Fn<R::DW&, R::S, R::S>>(&R::of_print_all));
    c.function("of_print_gzb", static_cast<Fn<R::DS&, R::S, R::S, R::S, R::S>>(&R::of_print_gzb));
    c.function("of_print_gzb", static_cast<Fn<R::DW&, R::S, R::S, R::S, R::S>>(&R::of_print_gzb));
    c.function("of_print_gzb", static_cast<Fn<R::DS&, R::S, R::S, R::S, R::S, R::S>>(&R::of_print_gzb));
    c.function("of_print_gzb", static_cast<Fn<R::DW&, R::S, R::S, R::S, R::S, R::S>>(&R::of_print_gzb));
    c.function("of_getcustomer", &R::of_getcustomer);
    c.function("of_print_bar", static_cast<Fn<R::DW&, R::S, R::S, R::S, R::S>>(&R::of_print_bar));
    c.function("of_print_bar", static_cast<Fn<R::DW&, R::S, R::S, R::S, R::S, R::S>>(&R::of_print_bar));
    c.function("of_print_bar", static_cast<Fn<R::DS&, R::S, R::S, R::S, R::S>>(&R::of_print_bar));
    c.function("of_print_bar", static_cast<Fn<R::DS&, R::S, R::S, R::S, R::S, R::S>>(&R::of_print_bar));
    c.function("of_print_wizard", &R::of_print_wizard);
});

}  // namespace paydesk
