// The DataWindow sources beside these tests are compiled in and registered by name.
#include <gtest/gtest.h>

#include "host/dw/library.h"

using namespace host::dw;

TEST(Library, EmbeddedSourcesAreFoundByName) {
    ASSERT_TRUE(Library::contains("d_select_fixture"));
    auto d = Library::find("D_Select_Fixture");  // names match without regard to case
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "d_select_fixture");
    EXPECT_TRUE(d->object("bitmapshow"));
    EXPECT_EQ(Library::find("d_select_fixture"), d);                // parsed once, then shared
    EXPECT_EQ(d->object("t_1")->text(), host::String("菜单选项"));  // UTF-8 files become code page 936
    EXPECT_FALSE(Library::source("d_returncd_fixture").empty());
}

TEST(Library, UnknownAndBrokenSources) {
    EXPECT_EQ(Library::find("d_nosuch"), nullptr);
    EXPECT_NE(Library::error("d_nosuch").find("d_nosuch"), std::string::npos);
    Library::add("d_broken", "table(column=(type=char(10) name=a)\n text(");
    EXPECT_EQ(Library::find("d_broken"), nullptr);
    EXPECT_NE(Library::error("d_broken").find("line 2"), std::string::npos) << Library::error("d_broken");
    Library::add("d_broken", "table(column=(type=char(10) name=a))");  // a later add replaces
    EXPECT_TRUE(Library::find("d_broken"));
    Library::add("d_bom", "\xEF\xBB\xBFrelease 10;\ntable(column=(type=long name=a))");
    EXPECT_TRUE(Library::find("d_bom")) << Library::error("d_bom");
}
