#include <gtest/gtest.h>

#include "host/core/builtins_blob.h"
#include "host/core/builtins_string.h"
#include "host/core/environment.h"
#include "host/core/units.h"

using namespace host;

TEST(BlobBuiltins, MidEditAndText) {
    Blob b = BlobOf(String("租碟ABC"));
    EXPECT_EQ(Len(b), 7);
    EXPECT_EQ(BlobMid(b, 5, 2).bytes, "AB");
    EXPECT_EQ(BlobMid(b, 5).bytes, "ABC");
    EXPECT_EQ(BlobMid(b, 8).bytes, "");
    EXPECT_EQ(BlobMid(b, 0, 3).bytes, "");
    EXPECT_EQ(StringOf(BlobMid(b, 1, 4)).toUtf8(), "租碟");

    Blob space = BlobOfSize(10);
    // A string goes in with its terminator, a blob without.
    EXPECT_EQ(BlobEdit(space, 1, String("ZZZ")), 5u);
    EXPECT_EQ(BlobEdit(space, 5, BlobOf(String("ZZZ"))), 8u);
    EXPECT_EQ(space.bytes, std::string("ZZZ\0ZZZ\0\0\0", 10));
    EXPECT_EQ(BlobEdit(space, 8, Value(int16_t{0x0102})), 10u);
    EXPECT_EQ(space.bytes.substr(7, 2), "\x02\x01");
    // The blob does not grow: data that does not fit gives nothing and changes nothing.
    EXPECT_FALSE(BlobEdit(space, 9, BlobOf(String("abc"))).has_value());
    EXPECT_FALSE(BlobEdit(space, 0, BlobOf(String("a"))).has_value());
    EXPECT_FALSE(BlobEdit(space, 1, Value::null(Type::String)).has_value());
    EXPECT_EQ(Len(space), 10);
    EXPECT_EQ(BlobEdit(space, 11, Blob{}), 11u);
    // String(blob) stops at the first NUL.
    EXPECT_EQ(StringOf(space).toUtf8(), "ZZZ");
    EXPECT_EQ(StringOf(Value(space)).toUtf8(), "ZZZ");
}

TEST(Units, OneRulePerAxis) {
    struct Case {
        long in;
        ConvertType type;
        long out;
    } cases[] = {
        {7, ConvertType::XPixelsToUnits, 32},    {1, ConvertType::XPixelsToUnits, 5},
        {100, ConvertType::XPixelsToUnits, 457}, {1024, ConvertType::XPixelsToUnits, 4681},
        {-1, ConvertType::XPixelsToUnits, -5},   {768, ConvertType::YPixelsToUnits, 3072},
        {1, ConvertType::YPixelsToUnits, 4},
    };
    for (auto& c : cases) EXPECT_EQ(PixelsToUnits(c.in, c.type), c.out) << c.in;
    struct Back {
        long in;
        ConvertType type;
        long out;
    } back[] = {
        {32, ConvertType::XUnitsToPixels, 7},      {100, ConvertType::XUnitsToPixels, 22},
        {4681, ConvertType::XUnitsToPixels, 1024}, {16, ConvertType::XUnitsToPixels, 4},
        {100, ConvertType::YUnitsToPixels, 25},    {2, ConvertType::YUnitsToPixels, 1},
        {-2, ConvertType::YUnitsToPixels, -1},     {3072, ConvertType::YUnitsToPixels, 768},
    };
    for (auto& c : back) EXPECT_EQ(UnitsToPixels(c.in, c.type), c.out) << c.in;
    EXPECT_EQ(RGB(255, 0, 0), 255);
    EXPECT_EQ(RGB(0, 255, 0), 65280);
    EXPECT_EQ(RGB(192, 192, 192), 12632256);
    EXPECT_EQ(RGB(255, 255, 255), 16777215);
}

TEST(Units, EnvironmentScreenSize) {
    Environment env;
    EXPECT_EQ(GetEnvironment(env), 1);
    EXPECT_EQ(env.ScreenWidth, 1024);
    EXPECT_EQ(env.ScreenHeight, 768);
    setScreenSize(1280, 1024);
    GetEnvironment(env);
    EXPECT_EQ(env.ScreenWidth, 1280);
    EXPECT_EQ(yPixelsToUnits(env.ScreenHeight), 4096);
    setScreenSize(1024, 768);
}
