#include "host/core/builtins_string.h"

#include <gtest/gtest.h>

using namespace host;

namespace {
std::string u(const String& s) {
    return s.toUtf8();
}
}  // namespace

TEST(StringBuiltins, ByteSemanticsOnChineseText) {
    String s("租碟ABC出租");  // 2+2+3+2+2 bytes
    EXPECT_EQ(Len(s), 11);
    EXPECT_EQ(Len(String("")), 0);
    EXPECT_EQ(u(Left(s, 4)), "租碟");
    EXPECT_EQ(u(Right(s, 4)), "出租");
    EXPECT_EQ(u(Mid(s, 5, 3)), "ABC");
    EXPECT_EQ(u(Mid(s, 5)), "ABC出租");
    EXPECT_EQ(u(Mid(s, 3, 2)), "碟");
    EXPECT_EQ(Mid(s, 12, 1).size(), 0u);
    EXPECT_EQ(Mid(s, 0, 2).size(), 0u);
    EXPECT_EQ(Left(s, 100).bytes(), s.bytes());
    EXPECT_EQ(Left(s, -1).size(), 0u);
    EXPECT_EQ(Pos(s, String("出")), 8);
    EXPECT_EQ(Pos(s, String("租")), 1);
    EXPECT_EQ(Pos(s, String("租"), 2), 10);
    EXPECT_EQ(Pos(s, String("x")), 0);
    EXPECT_EQ(Pos(s, String("")), 0);
    EXPECT_EQ(Pos(String("disc.ini"), String(".")), 5);
}

TEST(StringBuiltins, HalfCharactersSurviveAndMatchesOnTrailBytesDoNotCount) {
    String s("出租");
    String half = Left(s, 3);  // "出" and the lead byte of "租"
    EXPECT_EQ(Len(half), 3);
    auto back = String::tryFromUtf8(half.toUtf8());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bytes(), half.bytes());
    // A double-byte character whose trail byte is 'A' (0x41) or 'a' (0x61).
    String trailA = String::fromBytes(
        "\xB0\x41"
        "A");
    EXPECT_EQ(Pos(trailA, String("A")), 3);
    EXPECT_EQ(u(Upper(String::fromBytes("\xB0\x61"
                                        "a"))),
              u(String::fromBytes("\xB0\x61"
                                  "A")));
    EXPECT_EQ(Lower(String::fromBytes("\xB0\x41"
                                      "A"))
                  .bytes(),
              std::string("\xB0\x41"
                          "a"));
    EXPECT_EQ(u(Upper(String("cd001 出租 abc"))), "CD001 出租 ABC");
}

TEST(StringBuiltins, TrimFillReplaceAndCharacters) {
    EXPECT_EQ(u(Trim(String("  租 碟  "))), "租 碟");
    EXPECT_EQ(u(LeftTrim(String("  a "))), "a ");
    EXPECT_EQ(u(RightTrim(String("  a "))), "  a");
    EXPECT_EQ(Trim(String("   ")).size(), 0u);
    EXPECT_EQ(u(Fill(String("-+"), 7)), "-+-+-+-");
    EXPECT_EQ(Fill(String("租"), 3).size(), 3u);  // a half character at the end, as bytes go
    EXPECT_EQ(u(Space(3)), "   ");
    EXPECT_EQ(u(Replace(String("abcdef"), 2, 3, String("XY"))), "aXYef");
    EXPECT_EQ(u(Replace(String("abc"), 9, 1, String("Z"))), "abcZ");
    EXPECT_EQ(u(Replace(String("租碟"), 3, 2, String("书"))), "租书");
    EXPECT_EQ(u(Char(65)), "A");
    EXPECT_EQ(Asc(String("A")), 65);
    EXPECT_EQ(Asc(String("出")), 0xB3);
    EXPECT_EQ(Asc(String("")), 0);
}

TEST(StringBuiltins, NumbersFromText) {
    struct Case {
        const char* text;
        bool number;
        long whole;
        double dbl;
    } cases[] = {
        {"123", true, 123, 123},
        {" -12.7 ", true, -12, -12.7},
        {"+.5", true, 0, 0.5},
        {"1e3", true, 1000, 1000},
        {"2.5E-1", true, 0, 0.25},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {"12abc", false, 0, 0},
        {"1,000", true, 1000, 1000},
        {"0x10", false, 0, 0},
        {"inf", false, 0, 0},
        {".", false, 0, 0},
        {"-", false, 0, 0},
        {",5", false, 0, 0},
        {"-1,234.5", true, -1234, -1234.5},
        {"1e", false, 0, 0},
        {"!", false, 0, 0},
    };
    for (auto& c : cases) {
        String s(c.text);
        EXPECT_EQ(IsNumber(s), c.number) << c.text;
        EXPECT_EQ(Long(s), c.whole) << c.text;
        EXPECT_EQ(Integer(s), c.whole) << c.text;
        EXPECT_DOUBLE_EQ(Double(s), c.dbl) << c.text;
    }
    EXPECT_EQ(Integer(String("40000")), -25536);
    EXPECT_EQ(Dec(String("12.345")).toString(), "12.345");
    EXPECT_EQ(Dec(String("1.5e2")).toString(), "150");
    EXPECT_TRUE(Dec(String("x")).isZero());
    EXPECT_FLOAT_EQ(Real(String("0.5")), 0.5f);
    EXPECT_EQ(Long(0, 0), 0);
    // Values read text by the same rule, rounding where the built-ins cut.
    EXPECT_EQ(Value("0x10").toDouble(), 0);
    EXPECT_EQ(Value(" 12.5 ").toLong(), 13);
    EXPECT_EQ(Value("1e2").toInteger(), 100);
    EXPECT_EQ(Long(1, 2), 131073);
}

TEST(StringBuiltins, NumberFormats) {
    struct Case {
        Value v;
        const char* format;
        const char* text;
    } cases[] = {
        {Value(1234567.891), "#,##0.00", "1,234,567.89"},
        {Value(-1234.5), "#,##0.00", "-1,234.50"},
        {Value(0.0), "#,##0.00", "0.00"},
        {Value(int32_t{7}), "0000", "0007"},
        {Value(int32_t{12345}), "0000", "12345"},
        {Value(2.675), "0.00", "2.68"},
        {Value(*Decimal::parse("2.5")), "0", "3"},
        {Value(*Decimal::parse("-2.5")), "0", "-3"},
        {Value(-0.001), "0.00", "0.00"},
        {Value(1.5), "#.##", "1.5"},
        {Value(int32_t{5}), "#,##0.##", "5"},
        {Value(0.256), "0.0%", "25.6%"},
        {Value(int32_t{-5}), "#,##0;(#,##0)", "(5)"},
        {Value(int32_t{0}), "#,##0;(#,##0);零", "零"},
        {Value::null(Type::Long), "0;-0;0;无", "无"},
        {Value::null(Type::Long), "0.00", ""},
        {Value(int32_t{42}), "", "42"},
        {Value(12.5), "[General]", "12.5"},
        {Value(int32_t{-3}), "#,##0;[red]-#,##0", "-3"},
        {Value(int32_t{1234}), "￥#,##0.00元", "￥1,234.00元"},
    };
    for (auto& c : cases) EXPECT_EQ(u(StringOf(c.v, String(c.format))), c.text) << c.format;
}

TEST(StringBuiltins, DateFormats) {
    Value d(Date{2003, 5, 1});
    Value t(Time{14, 5, 9, 123456});
    Value dt(DateTime{{2003, 12, 31}, {9, 7, 0}});
    struct Case {
        Value v;
        const char* format;
        const char* text;
    } cases[] = {
        {d, "yyyy-mm-dd", "2003-05-01"},
        {d, "yyyy/mm/dd", "2003/05/01"},
        {d, "yyyy年mm月dd日", "2003年05月01日"},
        {d, "mm/dd/yyyy", "05/01/2003"},
        {d, "yy/m/d", "03/5/1"},
        {d, "yyyy", "2003"},
        {d, "dddd, mmmm d, yyyy", "Thursday, May 1, 2003"},
        {d, "ddd mmm dd", "Thu May 01"},
        {t, "hh:mm:ss", "14:05:09"},
        {t, "h:mm am/pm", "2:05 pm"},
        {t, "hh:mm:ss.ffffff", "14:05:09.123456"},
        {dt, "yyyy-mm-dd hh:mm", "2003-12-31 09:07"},
        {dt, "mm", "12"},
        {dt, "\"日期\" yyyy", "日期 2003"},
    };
    for (auto& c : cases) EXPECT_EQ(u(StringOf(c.v, String(c.format))), c.text) << c.format;
    EXPECT_EQ(u(StringOf(d)), "2003-05-01");
    EXPECT_EQ(StringOf(Value::null(Type::Date), String("yyyy")).size(), 0u);
}
