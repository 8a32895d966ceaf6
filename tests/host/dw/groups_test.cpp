// Groups: breaks over the primary buffer, aggregates for a group, GroupCalc
// after rows came, the group bands on the screen and on pages.
#include "host/dw/groups.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "host/dw/datawindow.h"
#include "host/dw/library.h"
#include "host/sql/transaction.h"
#include "host/win32/mhand.h"

namespace host::dw {
namespace {

using Strings = std::vector<std::string>;

struct Person {
    const char* unit;
    const char* name;
    int salary;
};

// Three units of persons: 甲 6000 in three rows, 乙 4000 in two, 丙 1000 in four.
const Person kPersons[] = {
    {"甲", "张一", 1000}, {"甲", "张二", 2000}, {"甲", "张三", 3000}, {"乙", "李一", 1500}, {"乙", "李二", 2500},
    {"丙", "王一", 100},  {"丙", "王二", 200},  {"丙", "王三", 300},  {"丙", "王四", 400},
};

struct Grouped {
    DataWindow dw;
    Grouped() {
        win32::resetDefaultPrinterPaper();
        EXPECT_EQ(1, dw.setDataObject("d_groups_fixture")) << Library::error("d_groups_fixture");
        for (const Person& p : kPersons) append(p.unit, p.name, p.salary);
        EXPECT_EQ(1, dw.groupCalc());
    }
    long append(const char* unit, const char* name, int salary) {
        long r = dw.insertRow(0);
        if (unit) dw.setItem(r, "unit", Value(String(unit)));
        if (name) dw.setItem(r, "name", Value(String(name)));
        if (salary >= 0) dw.setItem(r, "salary", Value(Decimal(salary)));
        return r;
    }
    std::string modify(const std::string& m) { return dw.modify(String(m)).toUtf8(); }
    // Each group of level 1 as "unit:rows:total", read from the trailer's computed fields.
    Strings groups() {
        Strings out;
        const GroupBreaks* g = dw.groupBreaks();
        if (!g) return {"(no groups)"};
        for (long first : g->starts(1)) {
            Value unit = dw.getItem(first, "unit");
            auto count = dw.computeResult("unit_count", first);
            auto total = dw.computeResult("unit_total", first);
            if (!count || !total || !count->ok() || !total->ok()) return {"(failed)"};
            out.push_back((unit.isNull() ? std::string("null") : unit.toString().toUtf8()) + ":" +
                          count->value.toString().toUtf8() + ":" + total->value.toString().toUtf8());
        }
        return out;
    }
    Strings bandsOf(long page) {
        Strings out;
        for (const BandArea& a : dw.pageLayout().page(page)->bands)
            out.push_back(a.band == "detail" ? std::to_string(a.row) : a.band);
        return out;
    }
    std::string itemText(const std::vector<DrawItem>& items, const std::string& name, long row) {
        for (const DrawItem& d : items)
            if (d.name == name && d.row == row) return d.text.toUtf8();
        return "(none)";
    }
};

TEST(Groups, BreaksFollowTheByColumnAndTotalsSumEachGroup) {
    Grouped g;
    EXPECT_EQ((Strings{"甲:3:6000", "乙:2:4000", "丙:4:1000"}), g.groups());
    // An aggregate answers for the group of the row it is evaluated for.
    EXPECT_EQ("4000", g.dw.evaluate("sum(salary for group 1)", 5).value.toString().toUtf8());
    EXPECT_EQ("2000", g.dw.evaluate("avg(salary for group 1)", 4).value.toString().toUtf8());
    EXPECT_EQ("3000", g.dw.evaluate("max(salary for group 1)", 2).value.toString().toUtf8());
    EXPECT_EQ("100", g.dw.evaluate("min(salary for group 1)", 9).value.toString().toUtf8());
    EXPECT_EQ("11000", g.dw.evaluate("sum(salary for all)", 5).value.toString().toUtf8());
    // A level that is not declared fails with its reason.
    EvalResult none = g.dw.evaluate("sum(salary for group 2)", 1);
    EXPECT_FALSE(none.ok());
    EXPECT_NE(std::string::npos, none.error.find("group 2")) << none.error;
}

TEST(Groups, SortAndFilterBreakTheRowsAnew) {
    Grouped g;
    ASSERT_EQ(1, g.dw.setSort("salary D"));
    ASSERT_EQ(1, g.dw.sort());
    EXPECT_EQ((Strings{"甲:1:3000", "乙:1:2500", "甲:1:2000", "乙:1:1500", "甲:1:1000", "丙:4:1000"}), g.groups());
    ASSERT_EQ(1, g.dw.setSort("unit A, salary A"));  // 丙 甲 乙 in the collation
    ASSERT_EQ(1, g.dw.sort());
    EXPECT_EQ((Strings{"丙:4:1000", "甲:3:6000", "乙:2:4000"}), g.groups());
    ASSERT_EQ(1, g.dw.setFilter("salary >= 2000"));
    ASSERT_EQ(1, g.dw.filter());
    EXPECT_EQ((Strings{"甲:2:5000", "乙:1:2500"}), g.groups());
    // The rows back from the filter come last, out of order, until a sort.
    ASSERT_EQ(1, g.dw.setFilter(""));
    ASSERT_EQ(1, g.dw.filter());
    EXPECT_EQ((Strings{"甲:2:5000", "乙:1:2500", "丙:4:1000", "甲:1:1000", "乙:1:1500"}), g.groups());
    ASSERT_EQ(1, g.dw.sort());
    EXPECT_EQ((Strings{"丙:4:1000", "甲:3:6000", "乙:2:4000"}), g.groups());
    // A filter that asks for pages while it runs, with rows filtered out:
    // they are laid out without the groups' bands.
    ASSERT_EQ(1, g.dw.setFilter("salary >= 2000"));
    ASSERT_EQ(1, g.dw.filter());
    ASSERT_EQ(1, g.dw.setFilter("page() = 1"));
    ASSERT_EQ(1, g.dw.filter());
    EXPECT_EQ(9, g.dw.rowCount());
    EXPECT_EQ((Strings{"甲:2:5000", "乙:1:2500", "丙:4:1000", "甲:1:1000", "乙:1:1500"}), g.groups());
}

TEST(Groups, NewRowsJoinTheirNeighboursUntilGroupCalc) {
    Grouped g;
    // Appended rows join the last group; GroupCalc gives them their own.
    g.append("丁", "赵一", 50);
    g.append("丁", "赵二", 70);
    g.append(nullptr, nullptr, -1);  // an empty row, as a report fills its last page
    EXPECT_EQ((Strings{"甲:3:6000", "乙:2:4000", "丙:6:1120"}), g.groups());
    ASSERT_EQ(1, g.dw.groupCalc());
    EXPECT_EQ((Strings{"甲:3:6000", "乙:2:4000", "丙:4:1000", "丁:2:120", "null:0:0"}), g.groups());

    // A row inserted inside a group belongs to it; deleting a group's first row keeps the group.
    long r = g.dw.insertRow(2);
    g.dw.setItem(r, "unit", Value(String("甲")));
    g.dw.setItem(r, "name", Value(String("张新")));
    g.dw.setItem(r, "salary", Value(Decimal(10)));
    ASSERT_EQ(1, g.dw.deleteRow(5));  // 乙's first row, 李一
    EXPECT_EQ((Strings{"甲:4:6010", "乙:1:2500", "丙:4:1000", "丁:2:120", "null:0:0"}), g.groups());
    // A changed by-value moves nothing until GroupCalc.
    g.dw.setItem(5, "unit", Value(String("甲")));
    EXPECT_EQ((Strings{"甲:4:6010", "甲:1:2500", "丙:4:1000", "丁:2:120", "null:0:0"}), g.groups());
    ASSERT_EQ(1, g.dw.groupCalc());
    EXPECT_EQ((Strings{"甲:5:8510", "丙:4:1000", "丁:2:120", "null:0:0"}), g.groups());
    // Empty rows one after another are one group; a row with a unit again starts another.
    g.append(nullptr, nullptr, -1);
    g.append("丁", "赵三", 5);
    ASSERT_EQ(1, g.dw.groupCalc());
    EXPECT_EQ((Strings{"甲:5:8510", "丙:4:1000", "丁:2:120", "null:0:0", "丁:1:5"}), g.groups());
}

// A report's run: retrieve, fill the last page with empty rows, GroupCalc.
TEST(Groups, ARetrieveBreaksItsRowsAndGroupCalcTakesInTheFilling) {
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("dw_groups_" + std::to_string(::getpid()) + ".db");
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
    auto exec = [&](const char* sql) { EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sql; };
    exec(
        "CREATE TABLE persons (unit TEXT, name TEXT, salary DECIMAL(10,2));"
        "INSERT INTO persons VALUES ('u1', 'a', 10), ('u1', 'b', 20), ('u2', 'c', 5);");
    sql::Transaction tx;
    ASSERT_EQ(0, tx.connectFile(file)) << tx.SQLErrText.toUtf8();
    DataWindow dw;
    String error;
    ASSERT_EQ(1, dw.create(String(R"srd(release 10;
datawindow(units=0 processing=0 ) detail(height=80 )
table(column=(type=char(10) name=unit dbname="unit" ) column=(type=char(10) name=name dbname="name" )
 column=(type=decimal(2) name=salary dbname="salary" ) retrieve="SELECT unit, name, salary FROM persons ORDER BY unit, name" )
group(level=1 header.height=80 trailer.height=80 by=("unit" ) )
compute(band=trailer.1 expression="sum(salary for group 1)" x="600" y="4" height="64" width="400" name=unit_total )
)srd"),
                           error))
        << error.toUtf8();
    dw.setTransObject(&tx);
    auto totals = [&] {
        Strings out;
        for (long first : dw.groupBreaks()->starts(1))
            out.push_back(std::to_string(first) + ":" + dw.computeValue("unit_total", first)->toString().toUtf8());
        return out;
    };
    ASSERT_EQ(3, dw.retrieve());
    EXPECT_EQ((Strings{"1:30", "3:5"}), totals());
    // Rows come in by a retrieve: the breaks follow them without a GroupCalc.
    exec("INSERT INTO persons VALUES ('u0', 'z', 1);");
    ASSERT_EQ(4, dw.retrieve());
    EXPECT_EQ((Strings{"1:1", "2:30", "4:5"}), totals());
    for (int i = 0; i < 2; ++i) dw.insertRow(0);
    EXPECT_EQ((Strings{"1:1", "2:30", "4:5"}), totals());
    ASSERT_EQ(1, dw.groupCalc());
    EXPECT_EQ((Strings{"1:1", "2:30", "4:5", "5:0"}), totals());
    sqlite3_close(db);
    tx.disconnect();
    fs::remove(file);
}

TEST(Groups, DeclarationsAndBandNames) {
    auto parsed = parseDefinition(String(R"srd(release 10;
datawindow(units=0 processing=0 )
detail(height=80 )
table(column=(type=char(10) name=a dbname="a" ) column=(type=char(10) name=b dbname="b" ) column=(type=long name=n dbname="n" ) )
group(level=2 header.height=40 trailer.height=0 by=("b" ) newpage=yes )
group(level=1 header.height=60 trailer.height=70 by=("a" ) header.color="536870912" trailer.color="536870912" )
)srd"));
    ASSERT_TRUE(parsed.ok()) << parsed.error->message;
    auto levels = groupLevels(parsed.definition.get());
    ASSERT_EQ(2u, levels.size());
    EXPECT_EQ(1, levels[0].level);
    EXPECT_EQ("a", levels[0].by.at(0).toUtf8());
    EXPECT_EQ(60, levels[0].headerHeight);
    EXPECT_EQ(70, levels[0].trailerHeight);
    EXPECT_FALSE(levels[0].newPage);
    EXPECT_TRUE(levels[1].newPage);
    EXPECT_EQ(std::optional<int>(40), groupBandHeight(parsed.definition.get(), "HEADER.2"));
    EXPECT_EQ(std::nullopt, groupBandHeight(parsed.definition.get(), "header.3"));
    EXPECT_EQ(std::nullopt, groupBandHeight(parsed.definition.get(), "detail"));
    EXPECT_TRUE(isRowBand("trailer.1"));
    EXPECT_FALSE(isRowBand("summary"));

    // Two levels: a break of level 1 breaks level 2; the newpage of level 2 starts
    // a page at every break of it after the first row.
    DataWindow dw;
    dw.setDefinition(parsed.definition);
    const char* rows[][3] = {{"x", "p", "1"}, {"x", "p", "2"}, {"x", "q", "3"}, {"y", "q", "4"}};
    for (auto& row : rows) {
        long r = dw.insertRow(0);
        dw.setItem(r, "a", Value(String(row[0])));
        dw.setItem(r, "b", Value(String(row[1])));
        dw.setItem(r, "n", Value(static_cast<int32_t>(std::stoi(row[2]))));
    }
    const GroupBreaks* g = dw.groupBreaks();
    ASSERT_NE(nullptr, g);
    EXPECT_EQ((std::vector<long>{1, 4}), g->starts(1));
    EXPECT_EQ((std::vector<long>{1, 3, 4}), g->starts(2));
    EXPECT_EQ("3", dw.evaluate("sum(n for group 2)", 2).value.toString().toUtf8());
    EXPECT_EQ("6", dw.evaluate("sum(n for group 1)", 3).value.toString().toUtf8());
    Strings flow;
    for (const FlowBand& f : flowBands(dw.definition(), dw.rowCount(), g))
        flow.push_back((f.newPage ? "^" : "") + (f.band == "detail" ? std::to_string(f.row) : f.band));
    EXPECT_EQ((Strings{"^header.1", "header.2", "1", "2", "^header.2", "3", "trailer.1", "^header.1", "header.2", "4",
                       "trailer.1"}),
              flow);
    EXPECT_EQ(3, dw.pageLayout().pageCount());
}

TEST(Groups, ThePagesHoldTheGroupBandsAndNumberAcrossGroups) {
    // The fixture's paper leaves room for ten bands of 80 between header and footer.
    Grouped g;
    ASSERT_EQ(2, g.dw.pageLayout().pageCount());
    EXPECT_EQ((Strings{"header", "header.1", "1", "2", "3", "trailer.1", "header.1", "4", "5", "trailer.1", "header.1",
                       "footer"}),
              g.bandsOf(1));
    EXPECT_EQ((Strings{"header", "6", "7", "8", "9", "trailer.1", "summary", "footer"}), g.bandsOf(2));
    PageImage second = g.dw.pageImage(2);
    EXPECT_EQ("1,000.00", g.itemText(second.items, "unit_total", 9));
    EXPECT_EQ("11,000.00", g.itemText(second.items, "grand_total", 0));
    EXPECT_EQ("第2页 共2页", g.itemText(second.items, "page_no", 0));
    // Each band's colour: the trailers' from the group's trailer.color.
    ASSERT_EQ(second.bands.size(), second.bandColors.size());
    for (std::size_t i = 0; i < second.bands.size(); ++i)
        EXPECT_EQ(second.bands[i].band == "trailer.1" ? 15790320 : 536870912, second.bandColors[i])
            << second.bands[i].band;
    EXPECT_EQ("丙", g.itemText(g.dw.pageImage(1).items, "unit", 6));  // the header shows its group's first row
    EXPECT_EQ("2", g.dw.evaluate("page()", 7).value.toString().toUtf8());

    // A new page at every break: one unit a page.
    std::string source = Library::source("d_groups_fixture").bytes();
    auto at = source.find("by=(\"unit\" )");
    ASSERT_NE(std::string::npos, at);
    source.insert(at, "newpage=yes ");
    String error;
    ASSERT_EQ(1, g.dw.create(String::fromBytes(source), error)) << error.toUtf8();
    ASSERT_EQ(0, g.dw.rowCount());
    for (const Person& p : kPersons) g.append(p.unit, p.name, p.salary);
    const Pages& pages = g.dw.pageLayout();
    ASSERT_EQ(3, pages.pageCount());
    EXPECT_EQ((Strings{"header", "header.1", "4", "5", "trailer.1", "footer"}), g.bandsOf(2));
    EXPECT_EQ((Strings{"header", "header.1", "6", "7", "8", "9", "trailer.1", "summary", "footer"}), g.bandsOf(3));
    EXPECT_EQ("3", g.dw.describe("evaluate('page()', 6)").toUtf8());
    EXPECT_EQ("3", g.dw.describe("evaluate('pagecount()', 1)").toUtf8());
    // Page ranges and even or odd pages pick whole groups' pages.
    EXPECT_EQ((std::vector<long>{2}), selectPages("", 1, pages.pageCount()).value());
    EXPECT_EQ((std::vector<long>{1, 3}), selectPages("", 2, pages.pageCount()).value());
    EXPECT_EQ((std::vector<long>{3}), selectPages("2-3", 2, pages.pageCount()).value());
    EXPECT_EQ("第2页 共3页", g.itemText(g.dw.pageImage(2).items, "page_no", 0));
    EXPECT_EQ("4,000.00", g.itemText(g.dw.pageImage(2).items, "unit_total", 5));
}

TEST(Groups, TheScreenShowsGroupBandsBetweenTheRows) {
    Grouped g;
    g.dw.setViewSize(2000, 1000);
    Strings bands;
    for (const BandArea& a : g.dw.bandAreas())
        bands.push_back((a.band == "detail" ? std::to_string(a.row) : a.band) + "@" + std::to_string(a.rect.y));
    EXPECT_EQ((Strings{"header@0", "header.1@100", "1@180", "2@260", "3@340", "trailer.1@420", "header.1@500", "4@580",
                       "5@660", "trailer.1@740", "header.1@820", "6@900", "footer@920"}),
              bands);
    std::vector<DrawItem> items = g.dw.drawItems();
    EXPECT_EQ("6,000.00", g.itemText(items, "unit_total", 3));
    EXPECT_EQ("3", g.itemText(items, "unit_count", 3));
    EXPECT_EQ("乙", g.itemText(items, "unit", 4));
    EXPECT_EQ("小计", g.itemText(items, "subtotal_t", 5));
    // The current cell is a detail band's, never a header's showing the same row.
    g.dw.setRow(4);
    for (const DrawItem& d : g.dw.drawItems())
        if (d.current) {
            EXPECT_EQ("detail", d.band);
        }
    // Moving to a row below the view scrolls it in whole, group bands and all.
    ASSERT_EQ(1, g.dw.scrollToRow(8));
    bool whole = false;
    for (const BandArea& a : g.dw.bandAreas())
        whole = whole || (a.band == "detail" && a.row == 8 && a.rect.height == 80);
    EXPECT_TRUE(whole);
    EXPECT_EQ(3, g.dw.firstVisibleRow());
    // Scrolled into the second group: its header has gone by, its trailer follows its rows.
    g.dw.setFirstVisibleRow(5);
    bands.clear();
    for (const BandArea& a : g.dw.bandAreas()) bands.push_back(a.band == "detail" ? std::to_string(a.row) : a.band);
    EXPECT_EQ((Strings{"header", "5", "trailer.1", "header.1", "6", "7", "8", "9", "trailer.1", "summary", "footer"}),
              bands);
    // A click on a trailer's object names its group's last row.
    HitTest hit = g.dw.hitTest(650, 180 + 10);
    EXPECT_EQ("trailer.1", hit.band);
    EXPECT_EQ(5, hit.row);
    ASSERT_NE(nullptr, hit.object);
    EXPECT_EQ("unit_total", hit.object->name());
}

}  // namespace
}  // namespace host::dw
