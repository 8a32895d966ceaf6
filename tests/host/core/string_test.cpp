#include <gtest/gtest.h>

#include "host/core/string.h"

using host::String;

TEST(GbkString, ChineseTextIsTwoBytesPerCharacter) {
    String s("数据库连接失败!");
    EXPECT_EQ(s.size(), 15u);
    EXPECT_EQ(s.toUtf8(), "数据库连接失败!");
}

TEST(GbkString, HalfCharacterSurvivesTheRoundTrip) {
    String s("出租");
    String half = String::fromBytes(s.bytes().substr(0, 3));  // "出" and half of "租"
    std::string utf8 = half.toUtf8();
    auto back = String::tryFromUtf8(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bytes(), half.bytes());
}

TEST(GbkString, TextOutsideTheCodePageIsRefused) {
    EXPECT_FALSE(String::tryFromUtf8("emoji \xF0\x9F\x98\x80").has_value());
    EXPECT_TRUE(String::tryFromUtf8("€ and 楷体").has_value());
}

TEST(GbkString, ComparisonFollowsPinyin) {
    // 啊 (a) < 吧 (ba) < 中 (zhong), although 中 precedes 吧 in no code order that matters here.
    EXPECT_LT(String("啊"), String("吧"));
    EXPECT_LT(String("吧"), String("中"));
    EXPECT_LT(String("北京"), String("上海"));
}
