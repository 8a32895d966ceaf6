#include "fixture.h"

namespace fixture {

std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
}
std::map<std::string, Hook>& hooks() {
    static std::map<std::string, Hook> h;
    return h;
}
void reset() {
    log().clear();
    hooks().clear();
}

namespace {
using namespace host::ui;

const std::initializer_list<const char*> kControlEvents = {"constructor", "destructor", "getfocus", "losefocus"};

template <class T>
std::shared_ptr<T> place(host::ui::GraphicObject& parent, const char* cls, const char* name, int16_t tab, int32_t x,
                         int32_t y = 100) {
    auto c = parent.createControl<T>(cls, name);
    c->move(x, y);
    c->resize(90, 50);
    c->setTabOrder(tab);
    return c;
}

class u_box : public UserObject {
public:
    void create() {
        log().push_back(objectName() + ".create");
        place<CommandButton>(*this, "u_box`cb_in", "cb_in", 10, 10, 10);
    }
};

void addEvents(host::ClassBuilder<SingleLineEdit>& b) {
    logged(b, kControlEvents);
    logged(b, {"modified", "rbuttondown"});
    logged(b, {"ue_posted"});
    logged(b, {"ue_keydown"});
    b.info().events.back().boundTo("pbm_keydown");
}

HOST_REGISTER_CLASS_AS(SingleLineEdit, "w_fix`sle", "singlelineedit", addEvents);
HOST_REGISTER_CLASS_AS(CommandButton, "w_fix`cb", "commandbutton", [](host::ClassBuilder<CommandButton>& b) {
    logged(b, kControlEvents);
    logged(b, {"clicked"});
});
HOST_REGISTER_CLASS_AS(CommandButton, "u_box`cb_in", "commandbutton", [](host::ClassBuilder<CommandButton>& b) {
    logged(b, kControlEvents);
    logged(b, {"clicked"});
});
HOST_REGISTER_CLASS_AS(DataWindowControl, "w_fix`dw", "datawindow", [](host::ClassBuilder<DataWindowControl>& b) {
    logged(b, kControlEvents);
    logged(b, {"clicked", "ue_enter"});
    b.info().events.back().boundTo("pbm_dwnprocessenter");
});
HOST_REGISTER_CLASS_AS(DropDownListBox, "w_fix`ddlb", "dropdownlistbox", [](host::ClassBuilder<DropDownListBox>& b) {
    logged(b, kControlEvents);
    logged(b, {"selectionchanged", "modified"});
});
HOST_REGISTER_CLASS_AS(StaticText, "w_fix`st", "statictext", [](host::ClassBuilder<StaticText>& b) {
    logged(b, kControlEvents);
    logged(b, {"clicked"});
});
HOST_REGISTER_CLASS(u_box, "userobject", [](host::ClassBuilder<u_box>& b) {
    b.event("create", &u_box::create);
    logged(b, kControlEvents);
});

HOST_REGISTER_CLASS(w_fix, "window", [](host::ClassBuilder<w_fix>& b) {
    b.event("create", &w_fix::create);
    logged(b, {"open", "close", "closequery", "activate", "deactivate", "destroy"});
});
HOST_REGISTER_CLASS(w_fix2, "w_fix", [](host::ClassBuilder<w_fix2>& b) { b.event("create", &w_fix2::create); });
}  // namespace

void w_fix::create() {
    log().push_back(objectName() + ".create");
    setProperty("Title", host::Value("测试窗口"));
    resize(2000, 1000);
    place<SingleLineEdit>(*this, "w_fix`sle", "sle_1", 10, 0);
    place<SingleLineEdit>(*this, "w_fix`sle", "sle_2", 20, 100);
    place<CommandButton>(*this, "w_fix`cb", "cb_tie", 20, 200);
    auto ok = place<CommandButton>(*this, "w_fix`cb", "cb_ok", 30, 300);
    ok->setText("确定(&A)");
    ok->setProperty("Default", host::Value(true));
    place<DataWindowControl>(*this, "w_fix`dw", "dw_1", 40, 400);
    auto ddlb = place<DropDownListBox>(*this, "w_fix`ddlb", "ddlb_1", 50, 500);
    ddlb->setProperty("Sorted", host::Value(false));
    ddlb->AddItem(host::String("散租"));
    ddlb->AddItem(host::String("卡号"));
    place<StaticText>(*this, "w_fix`st", "st_1", 0, 600)->setText("数量(&N)");
    place<SingleLineEdit>(*this, "w_fix`sle", "sle_0", 0, 700);
    place<CommandButton>(*this, "w_fix`cb", "cb_close", 0, 800);
    auto box = place<u_box>(*this, "u_box", "uo_box", 60, 1000);
    box->resize(300, 200);
}

void w_fix2::create() {
    log().push_back(objectName() + ".create2");
    place<SingleLineEdit>(*this, "w_fix`sle", "sle_extra", 70, 1400);
}

}  // namespace fixture
