// The date fields of the inquiry pages: a right click opens the calendar on
// the field's date (today for an empty field), a day picked with the mouse
// goes back in the field's own form, and Esc or the close button leave the
// field as the right click left it.
#include <functional>

#include "host/core/datetime.h"
#include "host/ui/window.h"
#include "host/win32/user32.h"
#include "inquiry_fixture.h"
#include "rental/calendar/calendar_cells.h"
#include "rental/calendar/u_pb_calendar.h"
#include "rental/calendar/w_pb_calendar.h"

using calendar_cells::cellAt;
using inquiry_test::Inquiry;
namespace key = host::ui::key;

namespace {

class DateFields : public Inquiry {
protected:
    void SetUp() override {
        Inquiry::SetUp();
        host::win32::setCursorPosition(300, 200);
        ASSERT_TRUE(openInquiry());
    }
    void TearDown() override {
        host::ui::setModalDriver(nullptr);
        host::win32::setCursorPosition(0, 0);
        Inquiry::TearDown();
    }
    // A right click on the field, `act` run on the calendar while it is
    // open; the date it showed first as "y/m/d" ("" when it never opened).
    std::string rightClickWith(const std::string& field, std::function<void(w_pb_calendar&)> act) {
        std::string opened;
        host::ui::setModalDriver([&](host::ui::Window& w) {
            auto* pop = dynamic_cast<w_pb_calendar*>(&w);
            if (!pop) return;
            u_pb_calendar& c = *pop->uo_1;
            opened = std::to_string(c.ii_year) + "/" + std::to_string(c.ii_month) + "/" + std::to_string(c.ii_day);
            act(*pop);
        });
        host::ui::Control& c = ctl("w_investigate." + field);
        showPageOf(c);
        drv.rightClick(c);
        host::ui::setModalDriver(nullptr);
        return opened;
    }
    std::function<void(w_pb_calendar&)> pick(const std::string& day) {
        return [this, day](w_pb_calendar& pop) {
            auto [x, y] = cellAt(*pop.uo_1, day);
            drv.clickAt(pop, x, y);
        };
    }
    std::function<void(w_pb_calendar&)> escape() {
        return [this](w_pb_calendar&) { drv.key(key::Escape); };
    }
    std::function<void(w_pb_calendar&)> closeButton() {
        return [this](w_pb_calendar& pop) { drv.click(*pop.uo_1->cb_close); };
    }
};

const char* const kFields[] = {"sle_datestart", "sle_dateend", "sle_predate", "sle_nextdate"};
// The disc query page's range fields take today when empty; the statistics page's do not.
bool todayWhenEmpty(const std::string& field) {
    return field == "sle_datestart" || field == "sle_dateend";
}

}  // namespace

TEST_F(DateFields, ADayPickedGoesBackInTheFieldsForm) {
    const struct {
        const char* before;
        const char* day;
        const char* opensOn;
        const char* after;
    } cases[] = {
        {"2002/03/05", "20", "2002/3/5", "2002/03/20"},
        {"02/03/05", "20", "2002/3/5", "02/03/20"},  // the two-digit year kept
        {"2024/02/29", "1", "2024/2/29", "2024/02/01"},
        {"", "9", "2024/3/15", "2024/03/09"},     // an empty field opens on today
        {"abc", "9", "2024/3/15", "2024/03/09"},  // so does one that holds no date
    };
    for (const char* field : kFields)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(field) + " holding '" + c.before + "'");
            setText(field, c.before);
            EXPECT_EQ(rightClickWith(field, pick(c.day)), c.opensOn);
            EXPECT_EQ(text("w_investigate." + std::string(field)), c.after);
            EXPECT_EQ(drv.focusName(), field);
            EXPECT_EQ(drv.window("w_pb_calendar"), nullptr);
            EXPECT_TRUE(boxes().empty());
            clearBoxes();
        }
}

TEST_F(DateFields, EscOrTheCloseButtonLeaveTheField) {
    for (const char* field : kFields)
        for (bool useEsc : {true, false}) {
            SCOPED_TRACE(std::string(field) + (useEsc ? " Esc" : " close button"));
            setText(field, "2002/03/05");
            EXPECT_EQ(rightClickWith(field, useEsc ? escape() : closeButton()), "2002/3/5");
            EXPECT_EQ(text("w_investigate." + std::string(field)), "2002/03/05");
            // An empty field: today written in first where the page asks for it, else left empty.
            setText(field, "");
            EXPECT_EQ(rightClickWith(field, useEsc ? escape() : closeButton()), "2024/3/15");
            EXPECT_EQ(text("w_investigate." + std::string(field)), todayWhenEmpty(field) ? "2024/03/15" : "");
            EXPECT_EQ(drv.window("w_pb_calendar"), nullptr);
            EXPECT_TRUE(boxes().empty());
            clearBoxes();
        }
}

TEST_F(DateFields, PickedDatesDriveTheSearchAndTheFigures) {
    counter_test::run(db,
                      "UPDATE cdimformation SET cddate = CASE id WHEN 'V001' THEN '2024-03-02' "
                      "WHEN 'V002' THEN '2024-03-09' ELSE '2024-02-20' END;"
                      "INSERT INTO cdreturn (id, cdrentmethod, rentdate, returndate, returnname, money) VALUES "
                      "('V001', '0', '2024-03-02', '2024-03-03', '英雄', 2.5),"
                      "('V002', '0', '2024-03-12', '2024-03-13', '大话西游', 3);");
    // The stock-in range from the 1st to the 9th, both picked in the calendar.
    setText("sle_datestart", "");
    setText("sle_dateend", "");
    rightClickWith("sle_datestart", pick("1"));
    rightClickWith("sle_dateend", pick("9"));
    EXPECT_EQ(text("w_investigate.sle_datestart"), "2024/03/01");
    press("cb_find");
    EXPECT_EQ(column("dw_diskinfo", "id"), (std::vector<std::string>{"V001", "V002"}));
    // The statistics of the 1st to the 10th: the return of the 2nd only.
    rightClickWith("sle_predate", pick("1"));
    rightClickWith("sle_nextdate", pick("10"));
    EXPECT_EQ(text("w_investigate.sle_nextdate"), "2024/03/10");
    press("cb_tongji");
    EXPECT_EQ(text("w_investigate.sle_income"), "2.5");
    EXPECT_TRUE(boxes().empty());
}
