#include "payroll/common/vuo_datawindow.h"

#include <cstdlib>

#include "host/core/names.h"
#include "host/dw/describe.h"
#include "host/sql/transaction.h"
#include "host/ui/messagebox.h"

namespace paydesk {
using host::String;
using host::Value;

namespace {
constexpr uint32_t WM_KEYDOWN = 256;
constexpr uint32_t VK_TAB = 9;
}  // namespace

// Messages to the control's window: key-downs act as the keys do.
class vuo_datawindow::Proc : public host::win32::WindowProc {
public:
    explicit Proc(vuo_datawindow& owner) : owner_(owner) {}
    int32_t message(uint32_t msg, uint32_t wParam, Value& lParam) override {
        (void)lParam;
        if (msg == WM_KEYDOWN) return owner_.dw_.keyDownMessage(wParam);
        return 0;
    }

private:
    vuo_datawindow& owner_;
};

vuo_datawindow::vuo_datawindow() : proc_(std::make_unique<Proc>(*this)) {
    dw_.setEventTarget(this);
    hwnd_ = host::win32::registerWindow(proc_.get());
    setProperty("Width", Value(int32_t{1641}));
    setProperty("Height", Value(int32_t{1124}));
    setProperty("TabOrder", Value(int16_t{10}));
    setProperty("Border", Value(true));
    setProperty("BorderStyle", Value(int16_t{2}));  // lowered
    setProperty("LiveScroll", Value(true));
}

vuo_datawindow::~vuo_datawindow() {
    host::win32::unregisterWindow(hwnd_);
}

bool vuo_datawindow::setProperty(std::string_view name, Value v) {
    const bool dataObject = host::sameName(name, "DataObject");
    if (!DataWindowControl::setProperty(name, v)) return false;
    if (dataObject) dw_.setDataObject(v.toString().toUtf8());
    return true;
}

bool vuo_datawindow::enterKey() {
    dw_.keyEnter();
    return true;
}

bool vuo_datawindow::tabKey(bool backwards) {
    const long row = dw_.getRow();
    const int col = dw_.getColumn();
    dw_.keyTab(backwards);
    return dw_.getRow() != row || dw_.getColumn() != col;
}

bool vuo_datawindow::key(int vk) {
    dw_.keyDownMessage(static_cast<uint32_t>(vk));
    return vk == 38 || vk == 40;
}

bool vuo_datawindow::typeText(const String& s) {
    dw_.setEditText(dw_.getText() + s);
    return true;
}

int32_t vuo_datawindow::tab_enter() {
    if (dw_.acceptText() < 0) return 1;  // the value failed validation: nothing moves
    const int column = dw_.getColumn();
    int count = 0;
    if (const auto* d = dw_.definition())
        count = std::atoi(host::dw::describe(*d, String("datawindow.column.count")).bytes().c_str());
    // The last column by number, not by tab order.
    if (column == count && dw_.getRow() == dw_.rowCount()) {
        dw_.setColumn(1);
        return 1;
    }
    Value none(int32_t{0});
    host::win32::sendMessage(hwnd_, WM_KEYDOWN, VK_TAB, none);
    return 1;
}

int32_t vuo_datawindow::updatestart() {
    const int answer =
        host::ui::MessageBox("提示", "要更新数据吗?", host::ui::Icon::Question, host::ui::Buttons::OKCancel, 1);
    return answer == 1 ? 0 : 1;
}

void vuo_datawindow::error(uint16_t, const String&, const String&, const String&, const String&, uint16_t, Value&,
                           Value&) {
    // The platform's own handling follows: action and returnvalue stay as they are.
    String last;
    if (auto* t = host::sql::sqlcaPtr()) last = t->SQLErrText;
    host::ui::MessageBox("错误提示", String("数据库错误") + last);
}

HOST_REGISTER_CLASS(vuo_datawindow, "datawindow", [](host::ClassBuilder<vuo_datawindow>& c) {
    c.event("tab_enter", &vuo_datawindow::tab_enter).boundTo("pbm_dwnprocessenter");
    c.event("updatestart", &vuo_datawindow::updatestart);
    c.event("error", &vuo_datawindow::error);
});

}  // namespace paydesk
