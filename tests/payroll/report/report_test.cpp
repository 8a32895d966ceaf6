// The report service's print functions on small layouts of their own and
// on the generated salary table of the demo database.
#include <gtest/gtest.h>

#include "host/dw/control.h"
#include "host/dw/datastore.h"
#include "payroll/layout/uo_calculate.h"
#include "report_fixture.h"

namespace paydesk::testing {
namespace {

using host::String;
using host::Value;
using S = host::rt::String;

// Adds layout files and the two kinds of target to the fixture. Each layout carries its own marker
// in t_which, so a test can ask the filled target which file was read.
class Report : public ReportTest {
protected:
    // The pay slip layout declares three retrieval arguments, the others four. The saved layout
    // exists for 2001-03 only, because year and month are part of its file name.
    void layouts() {
        put(work_ / "DYNTAX" / "datawin.dws", fixtureLayout("current"));
        put(work_ / "DYNBAR" / "datawin.dws", fixtureLayout("slips", 3));
        put(work_ / "DYNREP2" / "datawin.dws", fixtureLayout("summary"));
        put(work_ / "old" / "g200103.dws", fixtureLayout("saved"));
    }
    static std::string text(host::dw::DataWindow& dw, const char* object) {
        return dw.describe(std::string(object) + ".text").toUtf8();
    }
    // The targets a function is given, as scripts pass them.
    std::shared_ptr<host::dw::DataStore> store() {
        auto ds = std::dynamic_pointer_cast<host::dw::DataStore>(host::ClassRegistry::instance().create("datastore"));
        return ds;
    }
    // In of_print_gzb and of_print_bar a control takes a different path from a store: with a mode
    // argument it reads the saved layout, and it passes month "03" on as "3".
    std::shared_ptr<host::dw::DataWindowControl> control() {
        return std::dynamic_pointer_cast<host::dw::DataWindowControl>(
            host::ClassRegistry::instance().create("datawindow"));
    }
};

// Which layout each member reads, whether it renames the tables and uses
// gtran_fox, how it passes the month, and what it does after retrieving.
TEST_F(Report, TheMembersByTheirDifferences) {
    layouts();
    archive();
    struct Case {
        const char* function;
        bool control;
        const char* mode;  // nullptr: the member without mode
        const char* which;
        bool archived;
        const char* month;  // as the layout received it; "" when not retrieved
        // Rows after the call. of_print_gzb fills whole pages of 20, so 23 retrieved rows become
        // 40 and the archive's 7 become 20; of_print_bar keeps 23 and 7; of_print_all does not
        // retrieve.
        long rows;
        bool customer;
    } cases[] = {
        {"of_print_gzb", true, "old", "saved", true, "3", 20, true},
        {"of_print_gzb", true, "", "saved", false, "3", 40, true},
        {"of_print_gzb", true, "OLD", "saved", false, "3", 40, true},
        {"of_print_gzb", false, "old", "current", true, "03", 20, true},
        {"of_print_gzb", false, " old", "current", false, "03", 40, true},
        {"of_print_gzb", true, nullptr, "current", false, "3", 40, true},
        {"of_print_gzb", false, nullptr, "current", false, "03", 40, true},
        {"of_print_bar", true, "old", "saved", true, "3", 7, false},
        {"of_print_bar", true, "old ", "saved", false, "3", 23, false},
        {"of_print_bar", true, nullptr, "slips", false, "3", 23, false},
        {"of_print_bar", false, nullptr, "slips", false, "03", 23, false},
        {"of_print_bar", false, "old", "slips", true, "03", 7, false},
        {"of_print_bar", false, "x", "slips", false, "03", 23, false},
        {"of_print_all", true, nullptr, "summary", false, "", 0, true},
        {"of_print_all", false, nullptr, "summary", false, "", 0, true},
    };
    auto o = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + (c.control ? " control " : " store ") + (c.mode ? c.mode : "-"));
        // An archived case leaves fox_ connected; without this the next case's check of
        // isConnected would see the earlier call's connection.
        if (fox_->isConnected()) fox_->disconnect();
        std::shared_ptr<host::PowerObject> target;
        if (c.control)
            target = control();
        else
            target = store();
        auto* dw = dynamic_cast<host::dw::DataWindow*>(target.get());
        ASSERT_NE(nullptr, dw);
        // of_print_all takes target, year and month only. For the others the mode comes last and
        // is left out when null, which selects the member without a mode.
        host::Args a{Value::object(target)};
        if (std::string(c.function) != "of_print_all") a.push_back(Value(String("23")));
        a.push_back(Value(String("2001")));
        a.push_back(Value(String("03")));
        if (std::string(c.function) != "of_print_all") a.push_back(Value(String("1")));
        if (c.mode) a.push_back(Value(String(c.mode)));
        EXPECT_EQ(1, o->call(c.function, a).toInteger());
        EXPECT_EQ(c.which, text(*dw, "t_which"));
        // The rename is a plain text replacement that also reaches into longer words: xgzbx
        // becomes xp200103gzbx. The same replacement turns gzbnums in the SELECT into
        // p200103gzbnums, the table that archive() wrote. Only the exact mode "old" does this;
        // "OLD", " old" and "old " read the current tables.
        EXPECT_EQ(c.archived ? "p200103gzb p200103dwb p200103ryb xp200103gzbx" : "gzb dwb ryb xgzbx",
                  text(*dw, "t_names"));
        EXPECT_EQ(c.archived, fox_->isConnected());
        EXPECT_EQ(c.archived ? fox_.get() : &host::sql::sqlca(), dw->transObject());
        EXPECT_EQ(c.rows, dw->rowCount());
        if (*c.month) {
            EXPECT_EQ(c.month, utf8(dw->getItem(1, "m")));
        }
        EXPECT_EQ(c.customer ? "甲单位" : "原名", text(*dw, "sorvenhald"));
        EXPECT_EQ("110", dw->describe("DataWindow.Print.Margin.Left").toUtf8());
        EXPECT_EQ("96", dw->describe("DataWindow.Print.Margin.Top").toUtf8());
        EXPECT_TRUE(messages().empty());
    }
}

// Empty rows fill the last page up to "rows"; a failed retrieve appends none.
TEST_F(Report, TheLastPageIsFilled) {
    layouts();
    // The expected count is rows * (retrieved / rows + 1) in whole numbers: 23 with 7 per page
    // gives 7 * (3 + 1) = 28. An exactly full page is followed by a whole empty one, so 20 becomes
    // 40, and no rows at all give 20. A missing, zero, negative or non-numeric setting counts as
    // 20, and blanks around a number are ignored.
    struct Case {
        const char* rowsSetting;  // nullptr: no key
        const char* count;
        long rows;
    } cases[] = {
        {"20", "23", 40}, {"20", "5", 20},  {"20", "20", 40},   {"20", "0", 20}, {"20", "40", 60},
        {"20", "41", 60}, {"20", "45", 60}, {nullptr, "5", 20}, {"7", "23", 28}, {"0", "5", 20},
        {"-3", "5", 20},  {"abc", "5", 20}, {" 7 ", "3", 7},
    };
    auto o = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rowsSetting ? c.rowsSetting : "-") + " / " + c.count);
        // The file is rewritten while the service object stays the same, so the setting has to be
        // read again on each call.
        ini(std::string("[report]\ncustomer=01\n") +
            (c.rowsSetting ? std::string("rows=") + c.rowsSetting + "\n" : ""));
        auto kept = store();
        host::rt::Object<"datastore"> ds(Value::object(kept));
        EXPECT_EQ(1, o->of_print_gzb(ds, S(String(c.count)), S(String("2001")), S(String("03")), S(String("1"))));
        auto* dw = dynamic_cast<host::dw::DataWindow*>(ds.get().get());
        EXPECT_EQ(c.rows, dw->rowCount());
        // The appended rows are empty, after the retrieved ones.
        EXPECT_TRUE(dw->getItem(c.rows, "n").isNull());
    }
    // A failed retrieve: -1, nothing appended, no margins set.
    exec("ALTER TABLE gzbnums RENAME TO gone");
    auto kept = store();
    host::rt::Object<"datastore"> ds(Value::object(kept));
    EXPECT_EQ(-1, o->of_print_gzb(ds, S(String("5")), S(String("2001")), S(String("03")), S(String("1"))));
    auto* dw = dynamic_cast<host::dw::DataWindow*>(ds.get().get());
    EXPECT_EQ(0, dw->rowCount());
    EXPECT_EQ("10", dw->describe("DataWindow.Print.Margin.Left").toUtf8());
    EXPECT_EQ("原名", text(*dw, "sorvenhald"));
}

// Years and months that are no 1-4 and 1-2 digits end the call before anything.
TEST_F(Report, YearAndMonthAreDigits) {
    layouts();
    auto o = make();
    // Surrounding blanks are dropped before the check, so " 2001" and "3 " pass. "20011" and "003"
    // are one digit too long, and "0/" tries the character just below '0' in ASCII. Year and month
    // go into file and table names such as g200103.dws.
    struct Case {
        const char* year;
        const char* month;
        int result;
    } cases[] = {{"2001", "03", 1},   {" 2001", "3 ", 1}, {"1", "1", 1},     {"20011", "03", -1},
                 {"2001", "003", -1}, {"", "03", -1},     {"2001", "", -1},  {"20a1", "03", -1},
                 {"2001", "0/", -1},  {"..", "03", -1},   {"2001", "-3", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month);
        for (const char* fn : {"of_print_gzb", "of_print_bar", "of_print_all"}) {
            auto target = store();
            host::Args a{Value::object(target)};
            if (std::string(fn) != "of_print_all") a.push_back(Value(String("5")));
            a.push_back(Value(String(c.year)));
            a.push_back(Value(String(c.month)));
            if (std::string(fn) != "of_print_all") a.push_back(Value(String("1")));
            EXPECT_EQ(c.result, o->call(fn, a).toInteger()) << fn;
            // definition() stays null for a refused call: the check comes before the layout is
            // created.
            EXPECT_EQ(c.result == 1, dynamic_cast<host::dw::DataWindow*>(target.get())->definition() != nullptr) << fn;
        }
    }
    // A null year is no year either.
    auto kept = store();
    host::rt::Object<"datastore"> ds(Value::object(kept));
    EXPECT_EQ(-1, o->of_print_gzb(ds, S(String("5")), S(), S(String("03")), S(String("1"))));
    EXPECT_TRUE(messages().empty());
}

// The layout is read whole, whatever its length; a missing or empty one,
// or a missing saved one, ends the call.
TEST_F(Report, LayoutsAreReadWhole) {
    auto o = make();
    // 65530 is twice 32765, so the sizes cover one and two blocks of that length exactly, one byte
    // more than each, and a longer file. A reader that stopped at a block's end would lose the
    // last object.
    for (std::size_t size : {32765u, 32766u, 65530u, 65531u, 100000u}) {
        SCOPED_TRACE(size);
        const std::string src = fixtureLayout("current", 4, size);
        ASSERT_EQ(size, src.size());
        put(work_ / "DYNTAX" / "datawin.dws", src);
        auto kept = store();
        host::rt::Object<"datastore"> ds(Value::object(kept));
        EXPECT_EQ(1, o->of_print_gzb(ds, S(String("3")), S(String("2001")), S(String("03")), S(String("1"))));
        // The last object, behind the blanks, is there and got the name.
        EXPECT_EQ("甲单位", text(*dynamic_cast<host::dw::DataWindow*>(ds.get().get()), "sorvenhald"));
    }
    put(work_ / "DYNTAX" / "datawin.dws", "");
    auto kept = store();
    host::rt::Object<"datastore"> ds(Value::object(kept));
    EXPECT_EQ(-1, o->of_print_gzb(ds, S(String("3")), S(String("2001")), S(String("03")), S(String("1"))));
    fs::remove(work_ / "DYNTAX" / "datawin.dws");
    EXPECT_EQ(-1, o->of_print_gzb(ds, S(String("3")), S(String("2001")), S(String("03")), S(String("1"))));
    EXPECT_EQ(0, dynamic_cast<host::dw::DataWindow*>(ds.get().get())->rowCount());
    messages();  // the engine's own reports of the failed Create

    // The saved layout of the month, missing: one message, -1, the archive untouched.
    auto keptControl = control();
    host::rt::Object<"datawindow"> dw(Value::object(keptControl));
    // With a mode given, a control reads the saved layout whatever the mode says, so "old" and ""
    // fail alike; layouts() is not called in this test, so g200103.dws does not exist.
    for (const char* mode : {"old", ""}) {
        EXPECT_EQ(-1, o->of_print_gzb(dw, S(String("3")), S(String("2001")), S(String("03")), S(String("1")),
                                      S(String(mode))));
        EXPECT_EQ(-1, o->of_print_bar(dw, S(String("3")), S(String("2001")), S(String("03")), S(String("1")),
                                      S(String(mode))));
        EXPECT_EQ((std::vector<std::string>{"用户信息/没有相应的报表格式!", "用户信息/没有相应的报表格式!"}),
                  messages());
        // The saved layout is looked for before the archive is connected, so fox_ stays closed and
        // the target gets no definition.
        EXPECT_FALSE(fox_->isConnected());
        EXPECT_EQ(nullptr, dynamic_cast<host::dw::DataWindow*>(dw.get().get())->definition());
    }
}

// A layout without the customer's text is prepared all the same.
TEST_F(Report, ALayoutWithoutTheCustomerText) {
    std::string src = fixtureLayout("current");
    // The layout is GBK, so the search text has to be converted too. Cutting from there removes
    // only the last object and leaves the source valid.
    src = src.substr(0, src.find("text(band=header alignment=\"0\" text=\"" + String("原名").bytes()));
    put(work_ / "DYNTAX" / "datawin.dws", src);
    auto o = make();
    auto kept = store();
    host::rt::Object<"datastore"> ds(Value::object(kept));
    EXPECT_EQ(1, o->of_print_gzb(ds, S(String("3")), S(String("2001")), S(String("03")), S(String("1"))));
    // "!" is the DataWindow answer for an object that does not exist. The 3 retrieved rows are
    // still filled up to 20.
    EXPECT_EQ("!", kept->describe("sorvenhald.type").toUtf8());
    EXPECT_EQ(20, kept->rowCount());
    EXPECT_TRUE(messages().empty());
}

// gtran_fox is connected when it is not, and kept; one that cannot connect is reported.
TEST_F(Report, TheArchiveIsConnectedOnce) {
    layouts();
    archive();
    auto o = make();
    auto kept = store();
    host::rt::Object<"datastore"> ds(Value::object(kept));
    ASSERT_EQ(
        1, o->of_print_gzb(ds, S(String("5")), S(String("2001")), S(String("03")), S(String("1")), S(String("old"))));
    ASSERT_TRUE(fox_->isConnected());
    EXPECT_EQ(
        1, o->of_print_gzb(ds, S(String("5")), S(String("2001")), S(String("03")), S(String("1")), S(String("old"))));
    EXPECT_TRUE(fox_->isConnected());
    EXPECT_TRUE(messages().empty());
    // Closed first, because the next call connects, and so uses the new DBParm, only when fox_ is
    // not connected.
    fox_->disconnect();

    fox_->DBParm = host::String("ConnectString='DefaultDir=") + win(work_ / "nosuch") + "'";
    EXPECT_EQ(
        -1, o->of_print_gzb(ds, S(String("5")), S(String("2001")), S(String("03")), S(String("1")), S(String("old"))));
    auto shown = messages();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0u, shown[0].find("用户信息/未能连接月档案数据库!")) << shown[0];
    // The same store held 20 rows after the earlier calls (5 filled up to 20), so zero shows that
    // the failing call replaced its contents.
    EXPECT_EQ(0, dynamic_cast<host::dw::DataWindow*>(ds.get().get())->rowCount());

    // No archive table for the month: the retrieve fails, -1.
    fox_->DBParm = host::String("ConnectString='DefaultDir=") + win(work_ / "old") + "'";
    // archive() wrote month 03 only, so p200104gzbnums is not found. A store reads the current
    // layout even with "old", so no g200104.dws is needed.
    EXPECT_EQ(
        -1, o->of_print_gzb(ds, S(String("5")), S(String("2001")), S(String("04")), S(String("1")), S(String("old"))));
    messages();
}

// The wizard's switch table on the generated salary table of the demo month.
TEST_F(Report, TheWizardSwitchesTheUnitCondition) {
    auto gen = std::dynamic_pointer_cast<uo_calculate>(host::ClassRegistry::instance().create("uo_calculate"));
    ASSERT_TRUE(gen);
    gen->triggerEvent("create");
    // Generates the salary layout that the calls below load, so it has to come before them;
    // layouts() would overwrite it with the small one.
    ASSERT_EQ(1, gen->init_print_format());
    struct Case {
        Value level;
        const char* id;
        const char* condition;  // the table of the condition after the switch
        // Levels match exactly: "K", " k", "k " and null keep the unit condition, and with "0101"
        // as the unit they retrieve nothing. "" keeps it too, but with the unit "01010101" it
        // finds 3 rows.
        long rows;              // retrieved
    } cases[] = {
        {Value(String("l")), "01", "kml", 5},      {Value(String("k")), "0101", "kmk", 3},
        {Value(String("x")), "010101", "kmx", 3},  {Value(String("dw")), "01010101", "dwb", 3},
        {Value(String("K")), "0101", "dwb", 0},    {Value(String(" k")), "0101", "dwb", 0},
        {Value(String("k ")), "0101", "dwb", 0},   {Value::null(host::Type::String), "0101", "dwb", 0},
        {Value(String("")), "01010101", "dwb", 3},
    };
    auto o = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.level) + " " + c.id);
        auto target = control();
        host::rt::Object<"datawindow"> dw(Value::object(target));
        EXPECT_EQ(
            1, o->of_print_wizard(dw, S(String(c.id)), S(String("2002")), S(String("03")), S(String("1")), S(c.level)));
        const std::string select = utf8(target->objectProperty("DataWindow.Table.Select"));
        const std::string t = c.condition;
        const std::string expected = t == "dwb" ? uo_report::unitCondition()
                                                : *uo_report::switchedCondition(t == "kml"   ? "l"
                                                                                : t == "kmk" ? "k"
                                                                                             : "x");
        EXPECT_NE(std::string::npos, select.find(expected)) << select;
        EXPECT_EQ(20, target->rowCount());
        long filled = 0;
        // rowCount includes the empty rows of the page fill, so the retrieved ones are counted by
        // their non-null ry_id: level l gives 5 of 20.
        for (long r = 1; r <= target->rowCount(); ++r) filled += !target->getItem(r, "ry_id").isNull();
        EXPECT_EQ(c.rows, filled);
        EXPECT_EQ("甲单位", utf8(target->objectProperty("sorvenhald.Text")));
    }
    messages();
    // A statement that holds the unit condition twice: both are switched.
    std::string twice = get(work_ / "DYNTAX" / "datawin.dws");
    // The condition ends in a logical and, so inserting the clause again in front of itself
    // repeats the test without changing which rows match.
    const std::string where = "WHERE( " + uo_report::unitCondition() + " LOGIC =~\"and~\" ) ";
    const std::size_t at = twice.find(where);
    ASSERT_NE(std::string::npos, at);
    twice.insert(at, where);
    put(work_ / "DYNTAX" / "datawin.dws", twice);
    {
        auto target = control();
        host::rt::Object<"datawindow"> dw(Value::object(target));
        EXPECT_EQ(1, o->of_print_wizard(dw, S(String("0101")), S(String("2002")), S(String("03")), S(String("1")),
                                        S(String("k"))));
        const std::string select = utf8(target->objectProperty("DataWindow.Table.Select"));
        const std::string k = *uo_report::switchedCondition("k");
        EXPECT_EQ(std::string::npos, select.find(uo_report::unitCondition()));
        EXPECT_NE(select.find(k), select.rfind(k));
        EXPECT_FALSE(target->getItem(3, "ry_id").isNull());
    }
    // A level asked for, and a statement without the unit condition: -1.
    put(work_ / "DYNTAX" / "datawin.dws", fixtureLayout("current"));
    auto keptControl = control();
    host::rt::Object<"datawindow"> dw(Value::object(keptControl));
    // The small layout has a plain SELECT without the condition, so "k" is refused, while "dw"
    // below needs no switch and goes through.
    EXPECT_EQ(
        -1, o->of_print_wizard(dw, S(String("3")), S(String("2002")), S(String("03")), S(String("1")), S(String("k"))));
    EXPECT_EQ(
        1, o->of_print_wizard(dw, S(String("3")), S(String("2002")), S(String("03")), S(String("1")), S(String("dw"))));
    EXPECT_EQ(20, dynamic_cast<host::dw::DataWindow*>(dw.get().get())->rowCount());
}

// Pins the exact spelling of the conditions, because the switch replaces text: a changed space or
// tilde would no longer match the generated statement. The tildes are nested DataWindow escapes;
// ~~~"dwb~~~" becomes ~"dwb~" after one level and "dwb" after two.
TEST_F(Report, TheSwitchTable) {
    EXPECT_EQ(R"(EXP1 =~"~~~"dwb~~~".~~~"dw_id~~~"~"   OP =~"=~"    EXP2 =~":dw_id~")", uo_report::unitCondition());
    EXPECT_EQ(R"(EXP1 =~"~~~"kml~~~".~~~"kml_id~~~"~"   OP =~"=~"    EXP2 =~":dw_id~")",
              *uo_report::switchedCondition("l"));
    EXPECT_EQ(R"(EXP1 =~"~~~"kmk~~~".~~~"kmk_id~~~"~"   OP =~"=~"    EXP2 =~":dw_id~")",
              *uo_report::switchedCondition("k"));
    EXPECT_EQ(R"(EXP1 =~"~~~"kmx~~~".~~~"kmx_id~~~"~"   OP =~"=~"    EXP2 =~":dw_id~")",
              *uo_report::switchedCondition("x"));
    for (const char* other : {"dw", "K", " k", "", "lx"}) EXPECT_FALSE(uo_report::switchedCondition(other)) << other;
}

// The customer's name: the serial of salary.ini looked up in area.dat.
TEST_F(Report, TheCustomerTable) {
    // Without a customer line the serial is kvq, and a serial not in the list gives the built-in
    // name. The first of two equal serials wins, blanks around serial and name are dropped, and
    // the last line needs no line end. Quotes are ordinary characters, so o'k finds its row.
    struct Case {
        const char* ini;   // the [report] section's customer line, nullptr for none
        const char* list;  // area.dat's text, nullptr for no file, "!" for a broken stream
        const char* name;
        const char* message;
    } cases[] = {
        {"customer=01", "01\t甲单位\r\n02\t乙单位\r\n", "甲单位", nullptr},
        {nullptr, "01\t甲单位\r\nkvq\t无\r\n", "无", nullptr},
        {nullptr, "01\t甲单位\r\n", "Corvane财务科", nullptr},
        {"customer=  02  ", "01\t甲单位\r\n02\t乙单位\r\n", "乙单位", nullptr},
        {"customer=02", "02\t第一\r\n02\t第二\r\n", "第一", nullptr},
        {"customer=02", "02\t  有空格的名称  \r\n", "有空格的名称", nullptr},
        {"customer=0", "01\t甲单位\r\n", "Corvane财务科", nullptr},
        {"customer=o'k", "o'k\t撇号单位\r\n", "撇号单位", nullptr},
        {"customer=x' or '1'='1", "01\t甲单位\r\n", "Corvane财务科", nullptr},
        {"customer=01", "", "Corvane财务科", nullptr},
        {"customer=01", "01\t甲单位", "甲单位", nullptr},
        {"customer=01", nullptr, "Corvane财务科", "Error reading file"},
        {"customer=01", "!", "Corvane财务科", "解压缩时出错"},
    };
    auto o = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini ? c.ini : "-") + " | " + (c.list ? c.list : "-"));
        ini(std::string("[report]\n") + (c.ini ? std::string(c.ini) + "\n" : ""));
        // SetUp and the case before leave an area.dat behind; it has to go so that the nullptr
        // case finds no file.
        fs::remove(work_ / "area.dat");
        if (c.list && std::string(c.list) == "!") {
            customers("01\t甲单位\r\n");
            std::string bytes = get(work_ / "area.dat");
            // The stream starts at byte 268, after the 256-byte name and three integers. Starting
            // at 270 keeps its two-byte zlib header and garbles only the data behind it, so the
            // failure arises while unpacking.
            for (std::size_t i = 270; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            put(work_ / "area.dat", bytes);
        } else if (c.list) {
            // An empty text still makes a valid packed file of length 0, so that case falls back
            // to the built-in name without a message, unlike a missing file.
            customers(c.list);
        }
        EXPECT_EQ(c.name, utf8(o->of_getcustomer()));
        auto shown = messages();
        if (c.message) {
            ASSERT_EQ(1u, shown.size());
            EXPECT_EQ(0u, shown[0].find(c.message)) << shown[0];
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

// Covers two separate things: the lifetime of the helper objects, which exist after "create" and
// are released by "destroy", and the preview record's way into a Value and back.
TEST_F(Report, TheServiceObjectsAndThePreviewRecord) {
    auto o = make();
    ASSERT_TRUE(o->iuo_func);
    ASSERT_TRUE(o->iuo_comp);
    o->triggerEvent("destroy");
    EXPECT_FALSE(o->iuo_func);
    EXPECT_FALSE(o->iuo_comp);

    s_preview_parameter p;
    p.i_datawindow_type = 3;
    p.s_ffn = String("2001");
    p.s_ffy = String("03");
    p.s_mode = String("old");
    auto back = s_preview_parameter::from(p.value());
    EXPECT_EQ(3, back.i_datawindow_type);
    EXPECT_EQ("2001", back.s_ffn.toUtf8());
    EXPECT_EQ("03", back.s_ffy.toUtf8());
    EXPECT_EQ("old", back.s_mode.toUtf8());
    // A field that was never set comes back as null, not as an empty string.
    EXPECT_TRUE(back.dw_datawindow_name.isNull());
}

}  // namespace
}  // namespace paydesk::testing
