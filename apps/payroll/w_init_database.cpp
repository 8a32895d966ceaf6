/*
 * One click runs the four layout methods of a uo_calculate object in turn, writes each outcome
 * beside its layout's name and gathers the failures into a single closing message. The generator
 * is created by class name and its methods are called by name, so the strings in the table must
 * match what uo_calculate registers. It lives for one click, between its create and destroy
 * events, and no state is kept in the window from one click to the next. The registrations at the
 * end build the controls, bind the handlers to them and give the class its second name.
 */
#include "apps/payroll/w_init_database.h"

#include <string>

#include "host/core/object.h"
#include "host/ui/controltable.h"
#include "host/ui/messagebox.h"

namespace payrollapp {

namespace ui = host::ui;
using host::String;
using host::Value;

int32_t w_init_database::open() {
    setProperty("Title", Value(String("工资项目生成")));
    return 0;
}

int32_t w_init_database::cb_generate_clicked() {
    // A new generator each time, so that it reads "salary.ini" as it is now.
    auto gen = host::ClassRegistry::instance().create("uo_calculate");
    // When no generator could be created, every call below counts as failed, so all four lines and
    // the closing message report it.
    if (gen) gen->triggerEvent("create");
    // The result member is a reference to the control itself, so the rows can be built only once
    // the control table has filled the window's pointers.
    struct Layout {
        const char* function;
        const char* name;
        ui::StaticText& result;
    };
    const Layout layouts[] = {{"init_print_format", "工资表", *st_print_result},
                              {"init_dw", "工资录入表", *st_dw_result},
                              {"init_repall", "汇总表", *st_repall_result},
                              {"init_bar", "工资条", *st_bar_result}};
    std::string failed;
    for (const Layout& l : layouts) {
        // Each layout on its own: one that fails keeps its old file and
        // leaves the others to be generated.
        const bool ok = gen && gen->call(l.function).toInteger() == 1;
        l.result.setText(String(ok ? "已生成" : "未能生成, 原格式未变"));
        // The separator goes in front of every name but the first: when init_dw and init_bar fail,
        // the text becomes "工资录入表、工资条".
        if (!ok) failed += std::string(failed.empty() ? "" : "、") + l.name;
    }
    // The destroy event is sent while gen still holds the object; the reference itself ends with
    // the function.
    if (gen) gen->triggerEvent("destroy");
    if (!failed.empty())
        ui::MessageBox(String("错误"), String(failed + "的格式未能生成, 原格式未变, 请检查模板文件夹和工资项目!"),
                       ui::Icon::StopSign);
    return 0;
}

int32_t w_init_database::cb_close_clicked() {
    ui::Close(*this);
    return 0;
}

namespace {
const ui::Font kSong{"宋体", -10};
}  // namespace

// clang-format off
HOST_REGISTER_CLASS(w_init_database, "window", [](host::ClassBuilder<w_init_database>& c) {
    // Each row ties a member pointer to a control name. The event bindings below find the buttons
    // by that name, so a renamed control must be changed in both places. The result texts start
    // empty and are filled by cb_generate_clicked.
    ui::controlTable(c, {{"Width", 1900}, {"Height", 1100}, {"TitleBar", true}, {"ControlMenu", true},
                         {"MinBox", true}, {"BackColor", 79741120}}, {
        {&w_init_database::st_note,          "statictext",    "st_note",          80,  60,  1700, 72,  0,
         "按当前的工资项目生成以下打印格式:", kSong},
        {&w_init_database::st_print,         "statictext",    "st_print",         160, 180, 480,  72,  0,  "工资表",     kSong},
        {&w_init_database::st_print_result,  "statictext",    "st_print_result",  680, 180, 1100, 72,  0,  "",           kSong},
        {&w_init_database::st_dw,            "statictext",    "st_dw",            160, 280, 480,  72,  0,  "工资录入表", kSong},
        {&w_init_database::st_dw_result,     "statictext",    "st_dw_result",     680, 280, 1100, 72,  0,  "",           kSong},
        {&w_init_database::st_repall,        "statictext",    "st_repall",        160, 380, 480,  72,  0,  "汇总表",     kSong},
        {&w_init_database::st_repall_result, "statictext",    "st_repall_result", 680, 380, 1100, 72,  0,  "",           kSong},
        {&w_init_database::st_bar,           "statictext",    "st_bar",           160, 480, 480,  72,  0,  "工资条",     kSong},
        {&w_init_database::st_bar_result,    "statictext",    "st_bar_result",    680, 480, 1100, 72,  0,  "",           kSong},
        {&w_init_database::cb_generate,      "commandbutton", "cb_generate",      840, 700, 320,  108, 10, "生成",       kSong, {}, {},
         {{"Default", true}}},
        {&w_init_database::cb_close,         "commandbutton", "cb_close",         1220, 700, 320, 108, 20, "关闭",       kSong, {}, {},
         {{"Cancel", true}}},
    });
    c.event("open", &w_init_database::open);
    c.control("cb_generate").event("clicked", &w_init_database::cb_generate_clicked);
    c.control("cb_close").event("clicked", &w_init_database::cb_close_clicked);
});
// The full menu's 工资项目生成 opens it under the name of the server-database
// variant; with one database kind the two are the same sheet.
HOST_REGISTER_CLASS_AS(w_init_database, "w_init_database_msql7", "w_init_database",
                       [](host::ClassBuilder<w_init_database>&) {});
// clang-format on

}  // namespace payrollapp
