// The trend chart page: the year list from the return dates, the twelve
// monthly figures by the calendar, and a refill that is one piece of work.
#include <gmock/gmock.h>

#include "host/dw/graph.h"
#include "host/sql/connection.h"
#include "host/sql/transaction.h"
#include "inquiry_fixture.h"
#include "rental/inquiry/tabpage_zoushitu.h"

using inquiry_test::Inquiry;
using inquiry_test::Rows;
using ::testing::HasSubstr;
using Texts = std::vector<std::string>;
using Figures = std::vector<double>;

namespace {
// Returns of rentals made on both ends of months, on 29 February of a leap
// year and 28 February of a common one, and over the turn of two years.
// One copy (2024-05-10) is still out. Cards of the fixture: K001 (50) and
// K003 (30) issued 2024-01-01 with rentals left, K004 used up, K002 (30)
// issued 2023-01-01.
const char* const kReturns = R"SQL(
INSERT INTO cdreturn (id, cdrentmethod, rentdate, returndate, returnname, money) VALUES
  ('V001', '0', '2023-02-28', '2023-03-01', '英雄', 1.5),
  ('V001', '0', '2023-03-01', '2023-03-02', '英雄', 2),
  ('V002', '0', '2023-12-31', '2024-01-02', '大话西游', 3),
  ('V002', '0', '2024-01-01', '2024-01-02', '大话西游', 3),
  ('V002', '0', '2024-01-31', '2024-02-01', '大话西游', 3),
  ('V003', '0', '2024-02-01', '2024-02-02', '英雄本色', 4),
  ('V003', '0', '2024-02-29', '2024-03-01', '英雄本色', 4),
  ('V001', '0', '2024-03-01', '2024-03-03', '英雄', 2.5),
  ('V001', 'K001', '2024-12-31', '2025-01-03', '英雄', 2.5);
INSERT INTO cdrentinfo (rentnumber, cdcash, id, cdrentmethod, rentdate, cashpledge, cdrentname) VALUES
  (1, 2, 'V005', '0', '2024-05-10', '身份证', '借光了');
)SQL";

Figures months(std::initializer_list<std::pair<int, double>> some) {
    Figures f(12, 0);
    for (auto [m, v] : some) f[m - 1] = v;
    return f;
}
}  // namespace

class TrendChart : public Inquiry {
protected:
    inquiry::tabpage_zoushitu& page() {
        return *drv.control<inquiry::tabpage_zoushitu>("w_investigate.tabpage_zoushitu");
    }
    Texts years() {
        Texts out;
        auto& l = *page().ddlb_year;
        for (int i = 1; i <= l.TotalItems(); ++i) out.push_back(l.itemText(i).toUtf8());
        return out;
    }
    // Chooses a year and a kind as a person does and presses 查看.
    void refill(const std::string& year, const std::string& kind = "租碟数量") {
        choose("w_investigate.ddlb_year", year);
        choose("w_investigate.ddlb_qingkuang", kind);
        press("cb_4");
    }
    // The chart's figures as the graph shows them, month by month.
    Figures chart() {
        host::dw::GraphModel g = host::dw::graphModel(list("dw_zoushitu"));
        EXPECT_EQ(g.error, "");
        Figures out;
        for (std::size_t i = 0; i < g.categories.size(); ++i) {
            EXPECT_EQ(g.categories[i].label.toUtf8(), std::to_string(i + 1));
            out.push_back(g.categories[i].value);
        }
        return out;
    }
    // What is committed in tongji, in the order of its rows.
    Rows tongji() { return committed("SELECT month, shuliang FROM tongji ORDER BY rowid"); }
};

TEST_F(TrendChart, TwelveMonthsByTheCalendar) {
    counter_test::run(db, kReturns);
    ASSERT_TRUE(openInquiry());
    EXPECT_EQ(years(), (Texts{"2023", "2024", "2025"}));
    EXPECT_EQ(page().ddlb_year->text().toUtf8(), "");
    EXPECT_EQ(page().ddlb_qingkuang->text().toUtf8(), "租碟数量");
    // Bound at opening, filled by the first refill only.
    EXPECT_EQ(list("dw_zoushitu").rowCount(), 0);
    struct Case {
        const char* year;
        const char* kind;
        Figures expected;
    };
    const Case cases[] = {
        // Both ends of each month count; 29 February in a leap year; the
        // copy still out does not; a rental is filed under its own month.
        {"2024", "租碟数量", months({{1, 2}, {2, 2}, {3, 1}, {12, 1}})},
        {"2023", "租碟数量", months({{2, 1}, {3, 1}, {12, 1}})},
        {"2025", "租碟数量", months({})},
        // Rent of the returns plus the cards of the month with rentals left.
        {"2024", "收入(元)", months({{1, 6 + 80}, {2, 8}, {3, 2.5}, {12, 2.5}})},
        {"2023", "收入(元)", months({{1, 30}, {2, 1.5}, {3, 2}, {12, 3}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + c.kind);
        refill(c.year, c.kind);
        EXPECT_EQ(chart(), c.expected);
        // Committed, twelve rows of months 1 to 12 in order.
        Rows rows = tongji();
        ASSERT_EQ(rows.size(), 12u);
        for (int m = 1; m <= 12; ++m) {
            EXPECT_EQ(rows[m - 1][0], std::to_string(m));
            EXPECT_DOUBLE_EQ(std::stod(rows[m - 1][1]), c.expected[m - 1]) << m;
        }
    }
    EXPECT_EQ(boxes(), Texts{});
}

TEST_F(TrendChart, FebruaryEndsByTheCenturyRule) {
    // 2100 is no leap year: February ends on the 28th, and 1 March is March's.
    counter_test::run(db, R"SQL(
INSERT INTO cdreturn (id, cdrentmethod, rentdate, returndate, returnname, money) VALUES
  ('V001', '0', '2100-02-28', '2100-03-01', '英雄', 1), ('V001', '0', '2100-03-01', '2100-03-02', '英雄', 1);
)SQL");
    ASSERT_TRUE(openInquiry());
    EXPECT_EQ(years(), Texts{"2100"});
    refill("2100");
    EXPECT_EQ(chart(), months({{2, 1}, {3, 1}}));
}

TEST_F(TrendChart, TheYearListSpansTheReturnDates) {
    struct Case {
        const char* rows;
        Texts years;
    };
    const Case cases[] = {
        {"", {"1900"}},  // no return at all
        {"('V001', '0', '2024-03-01', '2024-03-02', '英雄', 1)", {"2024"}},
        // Returned in later years than rented, given in no particular order.
        {"('V001', '0', '2021-12-30', '2024-01-05', '英雄', 1), ('V001', '0', '2021-12-30', '2022-01-02', '英雄', 1), "
         "('V001', '0', '2023-05-01', '2023-05-02', '英雄', 1)",
         {"2022", "2023", "2024"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        counter_test::run(db, "DELETE FROM cdreturn");
        if (*c.rows)
            counter_test::run(db, std::string("INSERT INTO cdreturn (id, cdrentmethod, rentdate, returndate, "
                                              "returnname, money) VALUES ") +
                                      c.rows);
        w_investigate* w = openInquiry();
        ASSERT_TRUE(w);
        EXPECT_EQ(years(), c.years);
        host::ui::Close(*w);
        drv.run();
    }
    EXPECT_EQ(boxes(), Texts{});
}

TEST_F(TrendChart, AYearListThatCannotBeReadSaysWhyAndOffersNoYear) {
    counter_test::run(db, "ALTER TABLE cdreturn RENAME TO returns_away");
    ASSERT_TRUE(openInquiry());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_THAT(boxes()[0], HasSubstr("提示|"));
    EXPECT_THAT(boxes()[0], HasSubstr("cdreturn"));
    EXPECT_EQ(years(), Texts{});
    EXPECT_EQ(page().ddlb_qingkuang->text().toUtf8(), "租碟数量");
}

TEST_F(TrendChart, NoYearChosenChangesNothing) {
    counter_test::run(db, "INSERT INTO tongji (month, shuliang) VALUES (1, 7)");
    ASSERT_TRUE(openInquiry());
    press("cb_4");
    EXPECT_EQ(boxes(), Texts{"提示|请选择年份!"});
    EXPECT_EQ(tongji(), (Rows{{"1", "7"}}));
    EXPECT_EQ(list("dw_zoushitu").rowCount(), 0);
}

TEST_F(TrendChart, AMonthWithoutFiguresShowsNoughtAfterOneWithSome) {
    counter_test::run(db, kReturns);
    ASSERT_TRUE(openInquiry());
    refill("2024");
    ASSERT_EQ(chart()[0], 2);
    // The same year again once January's returns are gone: its figure is
    // counted afresh, not kept from before.
    counter_test::run(db, "DELETE FROM cdreturn WHERE rentdate IN ('2024-01-01', '2024-01-31')");
    refill("2024");
    EXPECT_EQ(chart(), months({{2, 2}, {3, 1}, {12, 1}}));
    refill("2025");
    EXPECT_EQ(chart(), months({}));
}

TEST_F(TrendChart, AFailureHalfWayUndoesTheRefillAndShowsTheDatabasesText) {
    counter_test::run(db, kReturns);
    ASSERT_TRUE(openInquiry());
    refill("2023");
    const Rows before = tongji();
    const Figures shown = chart();
    ASSERT_EQ(before.size(), 12u);
    struct Case {
        const char* name;
        const char* inject;
        const char* undo;
        const char* kind;
        const char* text;
    };
    const Case cases[] = {
        {"July's row",
         "CREATE TRIGGER no_july BEFORE INSERT ON tongji WHEN NEW.month = 7 "
         "BEGIN SELECT RAISE(ABORT, 'tongji refuses July'); END;",
         "DROP TRIGGER no_july", "租碟数量", "tongji refuses July"},
        {"the card sums", "ALTER TABLE carduserinfo RENAME TO cards_away",
         "ALTER TABLE cards_away RENAME TO carduserinfo", "收入(元)", "carduserinfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearBoxes();
        counter_test::run(db, c.inject);
        refill("2024", c.kind);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_THAT(boxes()[0], HasSubstr("提示|"));
        EXPECT_THAT(boxes()[0], HasSubstr(c.text));
        // The rows of the refill before, and nothing left pending.
        EXPECT_EQ(tongji(), before);
        EXPECT_EQ(pending("SELECT month, shuliang FROM tongji ORDER BY rowid"), before);
        EXPECT_FALSE(host::sql::sqlca().connection()->inTransaction());
        EXPECT_EQ(chart(), shown);
        counter_test::run(db, c.undo);
    }
    // Once the database takes it again the refill goes through.
    clearBoxes();
    refill("2024");
    EXPECT_EQ(chart(), months({{1, 2}, {2, 2}, {3, 1}, {12, 1}}));
    EXPECT_EQ(boxes(), Texts{});
}
