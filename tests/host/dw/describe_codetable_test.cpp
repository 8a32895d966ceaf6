// A column's code table.
#include <gtest/gtest.h>

#include "host/dw/codetable.h"

using namespace host::dw;

TEST(CodeTable, ValuesTextAndLookups) {
    CodeTable t = CodeTable::parse("散租\t0/卡号\t1/半~/全\t2/only/");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.dataOf("卡号"), host::String("1"));
    EXPECT_EQ(t.displayOf("0"), host::String("散租"));
    EXPECT_EQ(t.entries()[2].display, host::String("半/全"));
    EXPECT_EQ(t.entries()[3].data, host::String("only"));  // no tab: display and data are the same
    EXPECT_FALSE(t.displayOf("9"));
    EXPECT_EQ(CodeTable::parse(t.text()), t);
    EXPECT_EQ(t.getValue(2), host::String("卡号\t1"));
    EXPECT_FALSE(t.getValue(0));
    EXPECT_FALSE(t.getValue(5));
    EXPECT_TRUE(CodeTable::parse("").empty());
}

TEST(CodeTable, ClearAndSetValue) {
    CodeTable t;
    EXPECT_TRUE(t.setValue(1, "a", "1"));
    EXPECT_TRUE(t.setValue(5, "b", "2"));  // past the end appends
    EXPECT_TRUE(t.setValue(1, "c", "3"));  // replaces
    EXPECT_FALSE(t.setValue(0, "x", "x"));
    EXPECT_EQ(t.text(), host::String("c\t3/b\t2/"));
    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.text(), host::String(""));
}
