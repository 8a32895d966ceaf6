#include "apps/payroll/w_browser.h"

#include "host/core/error.h"
#include "host/core/message.h"
#include "host/ui/window.h"

namespace payrollapp {

namespace ui = host::ui;
using host::String;
using host::Value;

int32_t w_browser::create() {
    setProperty("Title", Value(String("某月工资查询")));
    setProperty("MenuName", Value(String("m_browser")));
    dw_1->setDataObject("d_browser");
    original_ = dw_1->describe("datawindow.table.select");
    idw_print = Value::object(dw_1);
    return 0;
}

int32_t w_browser::ue_retrieve() {
    auto& dw = host::nonNull(dw_1);
    host::message().StringParm = String();
    ui::OpenWithParm("w_query", Value::object(dw_1), this);
    const String sql = host::message().StringParm;
    if (sql.empty() || sql == String("kvq")) return 0;
    const String before = dw.describe("datawindow.table.select");
    dw.setObjectProperty("DataWindow.Table.Select", Value(sql));
    // A statement the database refuses leaves the list as it was.
    if (dw.retrieve() < 0) {
        dw.setObjectProperty("DataWindow.Table.Select", Value(before));
        dw.retrieve();
    }
    return 0;
}

int32_t w_browser::ue_reset() {
    auto& dw = host::nonNull(dw_1);
    dw.setObjectProperty("DataWindow.Table.Select", Value(original_));
    dw.retrieve();
    return 0;
}

HOST_REGISTER_CLASS(w_browser, "w_monther", [](host::ClassBuilder<w_browser>& c) {
    c.event("create", &w_browser::create);
    c.event("ue_retrieve", &w_browser::ue_retrieve);
    c.event("ue_reset", &w_browser::ue_reset);
});

}  // namespace payrollapp
