#include "apps/payroll/w_genapp_about.h"

#include "host/ui/controltable.h"

namespace payrollapp {

namespace ui = host::ui;
using host::String;
using host::Value;

namespace {
const ui::Font kSong{"宋体", -10};
const ui::Font kSongBig{"宋体", -14, 700};
}  // namespace

int32_t w_genapp_about::open() {
    st_version->setText(String("版本 ") + String(kPayrollVersion));
    cb_ok->setFocus();
    return 0;
}

int32_t w_genapp_about::cb_ok_clicked() {
    ui::Close(*this);
    return 0;
}

// clang-format off
HOST_REGISTER_CLASS(w_genapp_about, "window", [](host::ClassBuilder<w_genapp_about>& c) {
    using W = w_genapp_about;
    ui::controlTable(c, {{"Title", "关于工资管理系统"}, {"Width", 1800}, {"Height", 900}, {"TitleBar", true},
                         {"ControlMenu", true}, {"WindowType", int16_t(ui::WindowType::Popup)},
                         {"BackColor", 79741120}}, {
        {&W::st_name,    "statictext",    "st_name",    120, 80,  1500, 100, 0, "工资管理系统", kSongBig},
        {&W::st_version, "statictext",    "st_version", 120, 220, 1500, 80,  0, "",             kSong},
        {&W::st_what,    "statictext",    "st_what",    120, 330, 1500, 160, 0,
         "管理单位、人员和工资项目,计算、汇总、打印每月工资,并备份和恢复工资数据。", kSong},
        {&W::cb_ok,      "commandbutton", "cb_ok",      700, 580, 340, 108, 10, "确定", kSong, {}, {},
         {{"Default", true}, {"Cancel", true}}},
    });
    // clang-format on
    c.event("open", &W::open);
    c.control("cb_ok").event("clicked", &W::cb_ok_clicked);
});

}  // namespace payrollapp
