// The print-settings panel on a window, clicked and typed as a person
// does: the Modify text of its choices and what the data store takes.
#include "payroll/report/uo_report_set.h"

#include <gtest/gtest.h>

#include "host/dw/datastore.h"
#include "host/dw/syntax.h"
#include "host/testing/driver.h"
#include "host/ui/controltable.h"
#include "host/ui/mdi.h"
#include "host/ui/window.h"

namespace {
namespace ui = host::ui;
using host::String;
using host::Value;

class w_setholder : public ui::Window {
public:
    std::shared_ptr<paydesk::uo_report_set> uo_1;
};
HOST_REGISTER_CLASS(w_setholder, "window", [](host::ClassBuilder<w_setholder>& c) {
    ui::controlTable(c, {{"Width", 1500}, {"Height", 1300}},
                     {{&w_setholder::uo_1, "uo_report_set", "uo_1", 20, 20, 1330, 1128}});
});

// 40 rows, 10 a page.
const char* kPages = R"srd(release 8;
datawindow(units=0 color=16777215 processing=0 print.paper.size=9 )
header(height=0 color="536870912" )
summary(height=0 color="536870912" )
footer(height=0 color="536870912" )
detail(height=80 color="536870912" )
table(column=(type=long name=n dbname="n" ) )
group(level=1 header.height=0 trailer.height=0 by=("ceiling(getrow()/10)" ) newpage=yes )
column(band=detail id=1 alignment="0" tabsequence=32766 border="0" color="0" x="10" y="4" height="64" width="300" name=n )
)srd";

class SettingsPanel : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(1, ds.create(String(kPages)));
        fresh();
    }
    // A new panel and the data store's rows anew.
    void fresh() {
        if (w) ui::Close(*w);
        w = static_cast<w_setholder*>(drv.open("w_setholder"));
        ASSERT_NE(nullptr, w);
        p = w->uo_1.get();
        ASSERT_NE(nullptr, p);
        ds.reset();
        for (int i = 1; i <= 40; ++i) ds.setItem(ds.insertRow(0), "n", Value(int32_t{i}));
    }
    std::string attributes() {
        auto t = p->attributes(ds);
        return t ? t->toUtf8() : "<none>";
    }
    host::testing::Driver drv;
    w_setholder* w = nullptr;
    paydesk::uo_report_set* p = nullptr;
    host::dw::DataStore ds;
};

TEST_F(SettingsPanel, TheControlsAsCreated) {
    EXPECT_EQ(15u, p->controls().size());
    EXPECT_TRUE(p->rb_all->checked());
    EXPECT_TRUE(p->cbx_collate->checked());
    EXPECT_FALSE(p->cbx_print_to_file->checked());
    EXPECT_FALSE(p->sle_printer->enabled());
    EXPECT_TRUE(p->sle_page_range->enabled());
    EXPECT_EQ("1", p->em_copies->text().toUtf8());
    EXPECT_EQ("所选页面", p->ddlb_range->text().toUtf8());
    EXPECT_EQ(3, p->ddlb_range->TotalItems());
    EXPECT_EQ("", p->is_page_range.toUtf8());
    EXPECT_EQ("输入页码和/或页码范围（以逗号分隔）,如:1,3,5-12", p->st_3->text().toUtf8());
}

// Each row: what the person does, then the Modify text of_set applies.
TEST_F(SettingsPanel, TheModifyStrings) {
    struct Case {
        const char* name;
        std::function<void(SettingsPanel&)> act;
        const char* text;
    } cases[] = {
        {"as created", [](SettingsPanel&) {},
         "datawindow.print.page.rangeinclude = 0 datawindow.print.collate = yes datawindow.print.copies = 1"},
        {"even, current page 3, two copies, no collation",
         [](SettingsPanel& t) {
             t.drv.choose(*t.p->ddlb_range, "偶数页");
             t.drv.click(*t.p->rb_current_page);
             t.ds.setRow(25);
             t.p->em_copies->setText(String("2"));
             t.drv.click(*t.p->cbx_collate);
         },
         "datawindow.print.page.rangeinclude = 1 datawindow.print.collate = no datawindow.print.page.range = '3' "
         "datawindow.print.copies = 2"},
        {"current page without a current row",
         [](SettingsPanel& t) {
             t.drv.click(*t.p->rb_current_page);
             t.ds.reset();
         },
         "datawindow.print.page.rangeinclude = 0 datawindow.print.collate = yes datawindow.print.copies = 1"},
        {"pages typed",
         [](SettingsPanel& t) {
             t.drv.click(*t.p->rb_pages);
             t.drv.type(*t.p->sle_page_range, "1,3-4");
             t.drv.choose(*t.p->ddlb_range, "奇数页");
         },
         "datawindow.print.page.rangeinclude = 2 datawindow.print.collate = yes datawindow.print.page.range = "
         "'1,3-4' datawindow.print.copies = 1"},
        {"pages, empty range", [](SettingsPanel& t) { t.drv.click(*t.p->rb_pages); },
         "datawindow.print.page.rangeinclude = 0 datawindow.print.collate = yes datawindow.print.copies = 1"},
        {"pages, then all",
         [](SettingsPanel& t) {
             t.drv.click(*t.p->rb_pages);
             t.drv.type(*t.p->sle_page_range, "2");
             t.drv.click(*t.p->rb_all);
         },
         "datawindow.print.page.rangeinclude = 0 datawindow.print.collate = yes datawindow.print.copies = 1"},
        {"no copies", [](SettingsPanel& t) { t.p->em_copies->setText(String()); },
         "datawindow.print.page.rangeinclude = 0 datawindow.print.collate = yes"},
        {"another list text", [](SettingsPanel& t) { t.p->ddlb_range->setText(String("全部")); },
         "datawindow.print.page.rangeinclude =  datawindow.print.collate = yes datawindow.print.copies = 1"},
        {"a refused range",
         [](SettingsPanel& t) {
             t.drv.click(*t.p->rb_pages);
             t.p->sle_page_range->setText(String("1' datawindow.print.copies=9 '"));
         },
         "<none>"},
        {"to a file",
         [](SettingsPanel& t) {
             t.drv.click(*t.p->cbx_print_to_file);
             t.drv.answerFile({1, String("C:\\out\\o'~x.PRN"), String("o'~x.PRN")});
         },
         "datawindow.print.page.rangeinclude = 0 datawindow.print.collate = yes datawindow.print.copies = 1 "
         "datawindow.print.filename = 'C:\\out\\o~'~~x.PRN'"},
        {"to a file, cancelled",
         [](SettingsPanel& t) {
             t.drv.click(*t.p->cbx_print_to_file);
             t.drv.answerFile({0, String(), String()});
         },
         "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.act(*this);
        EXPECT_EQ(c.text, attributes());
    }
}

// A file name reaches the data store as chosen, whatever its bytes: a
// character whose second byte is a tilde, or half a character before an
// apostrophe, neither changes it nor ends the quoted value early.
TEST_F(SettingsPanel, APrintFileKeepsItsName) {
    const std::string names[] = {
        "C:\\out\\\x81\x7Et'x.PRN",
        "C:\\out\\\x81' datawindow.print.copies=9 x='.PRN",
    };
    auto store = std::dynamic_pointer_cast<host::dw::DataStore>(host::ClassRegistry::instance().create("datastore"));
    ASSERT_EQ(1, store->create(String(kPages)));
    host::Args a{Value::object(store)};
    drv.click(*p->cbx_print_to_file);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const String path = String::fromBytes(name);
        drv.answerFile({1, path, String("x.PRN")});
        EXPECT_EQ(1, p->call("of_set", a).toInteger());
        EXPECT_EQ(path.bytes(), store->describe("datawindow.print.filename").bytes());
        EXPECT_EQ("1", store->describe("datawindow.print.copies").toUtf8());
    }
    EXPECT_TRUE(drv.boxTexts().empty());
}

TEST_F(SettingsPanel, OfSetAppliesOrReports) {
    auto store = std::dynamic_pointer_cast<host::dw::DataStore>(host::ClassRegistry::instance().create("datastore"));
    ASSERT_EQ(1, store->create(String(kPages)));
    for (int i = 1; i <= 40; ++i) store->insertRow(0);
    drv.choose(*p->ddlb_range, "偶数页");
    drv.click(*p->rb_pages);
    drv.type(*p->sle_page_range, "2-3");
    p->em_copies->setText(String("3"));
    drv.click(*p->cbx_collate);
    host::Args a{Value::object(store)};
    EXPECT_EQ(1, p->call("of_set", a).toInteger());
    EXPECT_EQ("3", store->describe("datawindow.print.copies").toUtf8());
    EXPECT_EQ("no", store->describe("datawindow.print.collate").toUtf8());
    EXPECT_EQ("2-3", store->describe("datawindow.print.page.range").toUtf8());
    EXPECT_EQ("1", store->describe("datawindow.print.page.rangeinclude").toUtf8());
    EXPECT_TRUE(drv.boxTexts().empty());

    // A range the panel refuses, and a data store without an object, whose Modify fails.
    p->sle_page_range->setText(String("2;3"));
    EXPECT_EQ(-1, p->call("of_set", a).toInteger());
    p->sle_page_range->setText(String("2-3"));
    auto empty = std::dynamic_pointer_cast<host::dw::DataStore>(host::ClassRegistry::instance().create("datastore"));
    host::Args e{Value::object(empty)};
    EXPECT_EQ(-1, p->call("of_set", e).toInteger());
    EXPECT_EQ((std::vector<std::string>{"错误信息|打印设置失败", "错误信息|打印设置失败"}), drv.boxTexts());
    EXPECT_EQ("3", store->describe("datawindow.print.copies").toUtf8());

    // The printer button shows the printer of the DataWindow the host named.
    drv.click(*p->cb_printer);
    EXPECT_EQ("", p->sle_printer->text().toUtf8());
    p->idw_dw = Value::object(store);
    drv.click(*p->cb_printer);
    EXPECT_EQ(store->describe("datawindow.printer").toUtf8(), p->sle_printer->text().toUtf8());
}

}  // namespace
