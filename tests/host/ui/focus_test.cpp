// Focus, tab order, the order of a click's events, and which program calls
// fire events.
#include <gtest/gtest.h>

#include "fixture.h"
#include "host/win32/user32.h"

namespace {
using fixture::log;
using host::Value;
using Log = std::vector<std::string>;
namespace ui = host::ui;

class Focus : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::reset();
        w = drv.open("w_fix");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override { fixture::reset(); }
    ui::Control& c(const char* name) { return *w->findControl(name); }
    // Focus in sle_1 with typed text, then an empty log.
    void typedInFirst() {
        drv.type(c("sle_1"), "ab");
        log().clear();
    }
    host::testing::Driver drv;
    ui::Window* w = nullptr;
};

TEST_F(Focus, OpeningGivesTheFirstControlInTabOrderTheFocus) {
    EXPECT_EQ(drv.focusName(), "sle_1");
    EXPECT_EQ(log().back(), "sle_1.getfocus");
}

TEST_F(Focus, PressMovesFocusPostedEventsRunBeforeTheRelease) {
    struct Case {
        const char* target;
        Log afterPress;    // the press input alone
        Log afterPosted;   // then what the focus events posted
        Log afterRelease;  // then the release input
    };
    const Case cases[] = {
        {"cb_ok", {"sle_1.losefocus", "sle_1.modified", "cb_ok.getfocus"}, {"sle_1.ue_posted"}, {"cb_ok.clicked"}},
        {"dw_1", {"sle_1.losefocus", "sle_1.modified", "dw_1.getfocus", "dw_1.clicked"}, {"sle_1.ue_posted"}, {}},
        {"st_1", {"sle_1.losefocus", "sle_1.modified", "st_1.getfocus"}, {"sle_1.ue_posted"}, {"st_1.clicked"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.target);
        drv.setManualStepping(false);
        c("sle_1").setFocus();
        typedInFirst();
        fixture::hooks()["sle_1.losefocus"] = [](host::PowerObject& self, host::Args&) {
            self.postEvent("ue_posted");
            return Value();
        };
        drv.setManualStepping(true);
        drv.press(c(cs.target));
        drv.release(c(cs.target));
        ASSERT_TRUE(drv.step());  // the press
        EXPECT_EQ(log(), cs.afterPress);
        log().clear();
        ASSERT_TRUE(drv.step());  // the posted event, ahead of the waiting release
        EXPECT_EQ(log(), cs.afterPosted);
        log().clear();
        ASSERT_TRUE(drv.step());  // the release
        EXPECT_EQ(log(), cs.afterRelease);
        EXPECT_FALSE(drv.step());
        fixture::hooks().clear();
    }
}

TEST_F(Focus, ReleaseOutsideThePressedButtonIsNoClick) {
    drv.press(c("cb_ok"));
    log().clear();
    drv.releaseAt(*w, 1900, 900);
    EXPECT_EQ(log(), Log{});
    EXPECT_EQ(drv.focusName(), "cb_ok");
}

TEST_F(Focus, ProgramCallsFireOnlyWhatTheRuntimeFires) {
    auto& sle1 = static_cast<ui::SingleLineEdit&>(c("sle_1"));
    auto& ddlb = static_cast<ui::DropDownListBox&>(c("ddlb_1"));
    struct Case {
        const char* call;
        bool typedFirst;
        std::function<void()> run;
        Log fired;
    };
    const Case cases[] = {
        {"SetFocus after typing",
         true,
         [&] { c("sle_2").setFocus(); },
         {"sle_1.losefocus", "sle_1.modified", "sle_2.getfocus"}},
        {"SetFocus without typing", false, [&] { c("sle_2").setFocus(); }, {"sle_1.losefocus", "sle_2.getfocus"}},
        {"SetFocus to a control of tab order 0",
         false,
         [&] { c("sle_0").setFocus(); },
         {"sle_1.losefocus", "sle_0.getfocus"}},
        {"SetFocus to the focused control", true, [&] { sle1.setFocus(); }, {}},
        {"Text after typing clears modified",
         true,
         [&] {
             sle1.setText("x");
             c("sle_2").setFocus();
         },
         {"sle_1.losefocus", "sle_2.getfocus"}},
        {"Text", false, [&] { c("sle_2").setText("y"); }, {}},
        {"list Text", false, [&] { ddlb.setText("卡号"); }, {}},
        {"SelectItem by index", false, [&] { ddlb.SelectItem(1); }, {}},
        {"SelectItem by text", false, [&] { ddlb.SelectItem(host::String("卡"), 0); }, {}},
        {"Enabled", false, [&] { c("cb_ok").setEnabled(false); }, {}},
        {"Enabled of the focused control", false, [&] { sle1.setEnabled(false); }, {}},
        {"PostEvent waits for the queue", false, [&] { sle1.postEvent("ue_posted"); }, {}},
        {"TriggerEvent runs at once", false, [&] { c("cb_ok").triggerEvent("clicked"); }, {"cb_ok.clicked"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.call);
        drv.setManualStepping(false);
        c("cb_ok").setEnabled(true);
        sle1.setEnabled(true);
        sle1.setFocus();
        sle1.setText("");
        if (cs.typedFirst) drv.type(sle1, "ab");
        log().clear();
        drv.setManualStepping(true);
        cs.run();
        EXPECT_EQ(log(), cs.fired);
        host::EventQueue::instance().clear();
    }
}

TEST_F(Focus, TabOrderSkipsZeroAndBreaksTiesByCreationOrder) {
    std::vector<Log::value_type> forward;
    for (int i = 0; i < 8; ++i) {
        drv.tab();
        forward.push_back(drv.focusName());
    }
    EXPECT_EQ(forward, (Log{"sle_2", "cb_tie", "cb_ok", "dw_1", "ddlb_1", "cb_in", "sle_1", "sle_2"}));
    drv.backTab();
    drv.backTab();
    EXPECT_EQ(drv.focusName(), "cb_in");
    // A disabled control drops out of the sequence.
    c("cb_tie").setEnabled(false);
    c("sle_1").setFocus();
    drv.tab();
    drv.tab();
    EXPECT_EQ(drv.focusName(), "cb_ok");
}

TEST_F(Focus, TabIntoAnEditSelectsItsText) {
    c("sle_2").setText("123");
    drv.tab();
    auto& sle2 = static_cast<ui::SingleLineEdit&>(c("sle_2"));
    EXPECT_EQ(sle2.SelectedText(), host::String("123"));
    drv.type("9");
    EXPECT_EQ(sle2.text(), host::String("9"));
}

TEST_F(Focus, EnterInAnEditFiresModifiedThenTheDefaultButtonWithoutMovingTheFocus) {
    typedInFirst();
    std::vector<bool> enterDown;
    fixture::hooks()["sle_1.ue_keydown"] = [&](host::PowerObject&, host::Args& a) {
        enterDown.push_back(ui::KeyDown(ui::key::Enter) && a[0].toLong() == ui::key::Enter);
        return Value();
    };
    drv.enter();
    EXPECT_EQ(log(), (Log{"sle_1.ue_keydown", "sle_1.modified", "cb_ok.clicked"}));
    EXPECT_EQ(enterDown, std::vector<bool>{true});
    EXPECT_FALSE(ui::KeyDown(ui::key::Enter));  // released after the input
    EXPECT_EQ(drv.focusName(), "sle_1");
}

TEST_F(Focus, EscapeClicksTheCancelButtonAndSpaceClicksTheFocusedButtonOnItsRelease) {
    c("cb_tie").setProperty("Cancel", Value(true));
    log().clear();
    drv.key(ui::key::Escape);
    EXPECT_EQ(log(), (Log{"sle_1.ue_keydown", "cb_tie.clicked"}));
    EXPECT_EQ(drv.focusName(), "sle_1");
    c("cb_ok").setFocus();
    log().clear();
    drv.keyDown(ui::key::Space);
    EXPECT_EQ(log(), Log{});
    drv.keyUp(ui::key::Space);
    EXPECT_EQ(log(), Log{"cb_ok.clicked"});
}

TEST_F(Focus, EnterInADataWindowRaisesItsProcessEnterEvent) {
    c("dw_1").setFocus();
    log().clear();
    drv.enter();
    EXPECT_EQ(log(), Log{"dw_1.ue_enter"});
}

TEST_F(Focus, AcceleratorsClickButtonsAndLabelsPassTheFocusOn) {
    typedInFirst();
    drv.accelerator('a');
    EXPECT_EQ(log(), (Log{"sle_1.losefocus", "sle_1.modified", "cb_ok.getfocus", "cb_ok.clicked"}));
    log().clear();
    // st_1 "数量(&N)" is followed in creation order by sle_0 (tab order 0) and
    // cb_close (0), then uo_box's cb_in, the next control the Tab key visits.
    drv.accelerator('N');
    EXPECT_EQ(drv.focusName(), "cb_in");
    EXPECT_EQ(c("cb_ok").accelerator(), 'A');
}

TEST_F(Focus, ARightClickRaisesRButtonDownWithoutMovingTheFocus) {
    log().clear();
    drv.rightClick(c("sle_2"));
    EXPECT_EQ(log(), Log{"sle_2.rbuttondown"});
    EXPECT_EQ(drv.focusName(), "sle_1");
    EXPECT_FALSE(ui::KeyDown(ui::key::RButton));
}

TEST_F(Focus, PointerPositionFollowsTheMouse) {
    drv.moveTo(*w, 123, 456);
    EXPECT_EQ(w->pointerX(), 123);
    EXPECT_EQ(w->pointerY(), 456);
    EXPECT_EQ(c("cb_in").PointerX(), 123 - 1010);  // relative to the control, inside its user object
    EXPECT_EQ(c("sle_2").PointerY(), 356);
    EXPECT_EQ(ui::controlAt(*w, 1015, 115), w->findControl("cb_in"));
    EXPECT_EQ(ui::controlAt(*w, 1200, 250), w->findControl("uo_box"));
    drv.clickAt(*w, 1200, 250);  // the user object leaves the focus to its controls
    EXPECT_EQ(drv.focusName(), "sle_1");
    EXPECT_EQ(ui::controlAt(*w, 1900, 900), nullptr);
}

}  // namespace

namespace {
TEST_F(Focus, HandlesReachTheModelsAndSyntheticKeysAreInput) {
    namespace w32 = host::win32;
    // The window is found by its title, and messages reach its controls.
    EXPECT_EQ(static_cast<w32::HWND>(w32::FindWindowA(Value(int32_t{0}), Value("测试窗口"))), w->handle());
    Value buffer("");
    c("sle_2").setText("卡号");
    EXPECT_EQ(w32::SendMessageA(c("sle_2").handle(), 0x000E, 0, buffer), 4);  // WM_GETTEXTLENGTH, bytes
    EXPECT_EQ(w32::SendMessageA(c("sle_2").handle(), 0x000D, 3, buffer), 2);  // WM_GETTEXT into 3 bytes
    EXPECT_EQ(buffer.toString(), host::String("卡"));
    w->setProperty("Title", Value("新标题"));
    EXPECT_EQ(static_cast<w32::HWND>(w32::FindWindowA(Value(int32_t{0}), Value("新标题"))), w->handle());
    // keybd_event queues Shift+Tab as input: the focus moves back from sle_1.
    w32::keybd_event(16, 0, 0, 0);
    w32::keybd_event(9, 0, 0, 0);
    w32::keybd_event(9, 0, 2, 0);
    w32::keybd_event(16, 0, 2, 0);
    EXPECT_EQ(drv.focusName(), "sle_1");  // nothing has run yet
    drv.run();
    EXPECT_EQ(drv.focusName(), "cb_in");
    // WM_CLOSE closes the window; it is no longer found.
    auto h = w->handle();
    EXPECT_EQ(w32::SendMessageA(h, 0x0010, 0, buffer), 0);
    EXPECT_FALSE(w->isOpen());
    EXPECT_EQ(w32::FindWindowA(Value(int32_t{0}), Value("新标题")), 0);
}
}  // namespace
