// Message boxes answered from a script: recorded, taking the focus, running
// what was posted while they are up.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {
using fixture::log;
using host::Value;
using Log = std::vector<std::string>;
namespace ui = host::ui;

class Boxes : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::reset();
        w = drv.open("w_fix");
    }
    void TearDown() override { fixture::reset(); }
    host::testing::Driver drv;
    ui::Window* w = nullptr;
};

TEST_F(Boxes, AnsweredInOrderTheDefaultButtonWhenNoneIsQueuedEveryBoxRecorded) {
    drv.answer(2);
    struct Case {
        ui::Buttons buttons;
        int defaultButton;
        int expected;
    };
    const Case cases[] = {
        {ui::Buttons::OKCancel, 2, 2},  // the queued answer
        {ui::Buttons::OKCancel, 2, 2},  // none queued: the default button
        {ui::Buttons::YesNo, 1, 1},
    };
    for (auto& c : cases)
        EXPECT_EQ(
            ui::MessageBox("提示", "此卡已租借别的碟,是否继续租?", ui::Icon::Exclamation, c.buttons, c.defaultButton),
            c.expected);
    ASSERT_EQ(drv.boxes().size(), 3u);
    EXPECT_EQ(drv.boxTexts()[0], "提示|此卡已租借别的碟,是否继续租?");
    EXPECT_EQ(drv.boxes()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(drv.boxes()[2].buttons, ui::Buttons::YesNo);
}

TEST_F(Boxes, ABoxTakesTheFocusRunsPostedEventsAndGivesTheFocusBack) {
    drv.type(*w->findControl("sle_1"), "12");
    fixture::hooks()["sle_1.ue_keydown"] = [](host::PowerObject& self, host::Args& a) {
        if (a[0].toLong() != ui::key::Enter) return Value();
        self.postEvent("ue_posted");
        int answer = ui::MessageBox("", "对不起,您没有租碟!");
        log().push_back("answered " + std::to_string(answer) + ", focus " +
                        (ui::GetFocus() ? ui::GetFocus()->objectName() : std::string("none")));
        return Value();
    };
    drv.answer(1);
    log().clear();
    drv.enter();
    Log expected = {"sle_1.ue_keydown", "sle_1.losefocus", "sle_1.modified", "sle_1.ue_posted", "sle_1.getfocus",
                    "answered 1, focus sle_1",
                    // then the Enter key goes on to the window's default button
                    "cb_ok.clicked"};
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(drv.boxTexts(), Log{"|对不起,您没有租碟!"});
}

TEST_F(Boxes, FileDialogsAreAnsweredFromTheScriptToo) {
    drv.answerFile({1, "Z:\\tmp\\a.txt", "a.txt"});
    ui::FileDialogRequest open;
    open.title = "打开";
    open.filter = "Text Files (*.txt),*.txt";
    auto a = ui::dialogs().fileDialog(open);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.file, host::String("a.txt"));
    EXPECT_EQ(ui::dialogs().fileDialog({}).result, 0);  // none queued: cancelled
    EXPECT_EQ(drv.dialogs().fileRequests.size(), 2u);
}

TEST_F(Boxes, GetFileNamesWriteBackOnlyWhatWasChosen) {
    host::String path("C:\\old.txt"), file("old.txt");
    drv.answerFile({1, "Z:\\tmp\\new.csv", "new.csv"});
    EXPECT_EQ(ui::GetFileSaveName("导出", path, file, "csv", "CSV (*.csv),*.csv"), 1);
    EXPECT_EQ(file, host::String("new.csv"));
    EXPECT_EQ(path, host::String("Z:\\tmp\\new.csv"));
    EXPECT_EQ(ui::GetFileOpenName("打开", path, file), 0);  // none queued: cancelled
    EXPECT_EQ(file, host::String("new.csv"));
    ASSERT_EQ(drv.dialogs().fileRequests.size(), 2u);
    EXPECT_TRUE(drv.dialogs().fileRequests[0].save);
    EXPECT_EQ(drv.dialogs().fileRequests[0].extension, host::String("csv"));
    EXPECT_EQ(drv.dialogs().fileRequests[1].path, host::String("Z:\\tmp\\new.csv"));
    EXPECT_EQ(drv.focusName(), "sle_1");  // the focus came back
}

TEST_F(Boxes, TheDumpShowsEveryControlAndTheFocus) {
    std::string d = drv.dump(*w);
    EXPECT_NE(d.find("w_fix Visible=true"), std::string::npos) << d;
    EXPECT_NE(d.find("sle_1 [focus]"), std::string::npos) << d;
    EXPECT_NE(d.find("Text=确定(&A)"), std::string::npos) << d;
    EXPECT_NE(d.find("Items=[散租,卡号] Selected=0"), std::string::npos) << d;
}

}  // namespace
