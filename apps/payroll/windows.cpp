#include "apps/payroll/windows.h"

#include "apps/payroll/genapp.h"
#include "host/ui/controltable.h"
#include "host/ui/mdi.h"
#include "host/ui/menu.h"
#include "host/ui/messagebox.h"

namespace payrollapp {

namespace ui = host::ui;
using host::String;
using host::Value;

namespace {
const ui::Font kSong{"宋体", -10};

// A stand-in's window properties; the person sheets show their sheet menus.
ui::Properties standinProperties(std::string_view name) {
    ui::Properties p{{"Width", 2000},  {"Height", 1200}, {"TitleBar", true}, {"ControlMenu", true},
                     {"MinBox", true}, {"MaxBox", true}, {"Resizable", true}};
    const char* menu = name == "w_gz_modify" ? "m_ry" : name == "w_grxx_search" ? "m_ry_modi" : nullptr;
    if (menu) p.emplace_back("MenuName", Value(String(menu)));
    return p;
}
}  // namespace

int32_t w_yh_login::cb_ok_clicked() {
    const String uid = sle_user->text();
    String level;
    if (!checkLogin(uid, sle_password->text(), level)) {
        ui::MessageBox("提示", "用户名或口令不对,请重新输入!", ui::Icon::Exclamation);
        sle_password->setText(String());
        sle_password->setFocus();
        return 0;
    }
    auto* a = app();
    const bool first = !ui::openWindowNamed("w_genapp_frame");
    if (a && first) {
        a->gs_login.user_name = uid;
        a->gs_login.user_level = level;
    }
    if (first) ui::Open("w_genapp_frame");
    ui::Close(*this);
    return 0;
}

int32_t w_yh_login::cb_cancel_clicked() {
    ui::Close(*this);
    return 0;
}

int32_t w_genapp_frame::create() {
    setWindowType(ui::WindowType::MDIHelp);
    for (const char* p : {"TitleBar", "ControlMenu", "MinBox", "MaxBox", "Resizable"}) setProperty(p, Value(true));
    resize(4800, 3200);
    auto* a = app();
    const String user = a ? a->gs_login.user_name : String();
    setProperty("Title", Value(String("工资管理系统") + (user.empty() ? String() : String(" - ") + user)));
    setProperty("MenuName", Value(String(frameMenuFor(a ? a->gs_login.user_level : String()))));
    return 0;
}

int32_t w_genapp_frame::open() {
    // The menus offer backup and restore disabled; the full role may use them.
    auto* a = app();
    if (!a || a->gs_login.user_level.toUtf8() != "1") return 0;
    if (ui::Menu* m = ui::shownMenu(*this))
        for (const char* name : {"m_dd", "m_stbf", "m_sjhf"})
            if (ui::Menu* item = m->item(name)) item->setProperty("Enabled", Value(true));
    return 0;
}

int32_t w_standin::grxx(host::rt::String mode) {
    const bool on = mode.get() == String("1");
    st_name->setText(String(className()) + String(on ? "  个人信息: 显示" : "  个人信息: 隐藏"));
    return 1;
}

int32_t w_standin::open() {
    const String name(className());
    setProperty("Title", Value(name));
    st_name->setText(name);
    return 0;
}

// clang-format off
HOST_REGISTER_CLASS(w_yh_login, "window", [](host::ClassBuilder<w_yh_login>& c) {
    ui::controlTable(c, {{"Title", "用户登录"}, {"Width", 1500}, {"Height", 760}, {"TitleBar", true},
                         {"ControlMenu", true}, {"BackColor", 79741120}}, {
        {&w_yh_login::st_user,      "statictext",     "st_user",      120, 100, 300, 80,  0,  "用户名", kSong},
        {&w_yh_login::sle_user,     "singlelineedit", "sle_user",     440, 90,  800, 92,  10, "",       kSong},
        {&w_yh_login::st_password,  "statictext",     "st_password",  120, 240, 300, 80,  0,  "口令",   kSong},
        {&w_yh_login::sle_password, "singlelineedit", "sle_password", 440, 230, 800, 92,  20, "",       kSong, {}, {},
         {{"Password", true}}},
        {&w_yh_login::cb_ok,        "commandbutton",  "cb_ok",        440, 420, 340, 108, 30, "确定",   kSong, {}, {},
         {{"Default", true}}},
        {&w_yh_login::cb_cancel,    "commandbutton",  "cb_cancel",    900, 420, 340, 108, 40, "取消",   kSong, {}, {},
         {{"Cancel", true}}},
    });
    c.control("cb_ok").event("clicked", &w_yh_login::cb_ok_clicked);
    c.control("cb_cancel").event("clicked", &w_yh_login::cb_cancel_clicked);
});

HOST_REGISTER_CLASS(w_genapp_frame, "window", [](host::ClassBuilder<w_genapp_frame>& c) {
    c.event("create", &w_genapp_frame::create);
    c.event("open", &w_genapp_frame::open);
});

#define PAYROLL_STANDIN(NAME)                                                                              \
    HOST_REGISTER_CLASS_AS(w_standin, NAME, "window", [](host::ClassBuilder<w_standin>& c) {               \
        ui::controlTable(c, standinProperties(NAME), {                                                    \
            {&w_standin::st_name, "statictext", "st_name", 100, 100, 1600, 100, 0, "", kSong},             \
        });                                                                                                \
        c.event("open", &w_standin::open);                                                                 \
        c.function("grxx", &w_standin::grxx);                                                              \
    })
PAYROLL_STANDIN("w_dfyh");
PAYROLL_STANDIN("w_gk");
PAYROLL_STANDIN("w_sys_set");
PAYROLL_STANDIN("w_quick_select");
PAYROLL_STANDIN("w_gz_modify");
PAYROLL_STANDIN("w_grxx_search");
PAYROLL_STANDIN("w_plxg");
PAYROLL_STANDIN("w_export_corvane");
PAYROLL_STANDIN("w_dan_print");
PAYROLL_STANDIN("w_fltj");
PAYROLL_STANDIN("w_bzqk");
PAYROLL_STANDIN("w_zzjz");
// clang-format on

}  // namespace payrollapp
