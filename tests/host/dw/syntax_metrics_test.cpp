// The font metrics service: the fixed headless metrics and a front end's own.
#include <gtest/gtest.h>

#include "host/dw/definition.h"
#include "host/dw/metrics.h"

using namespace host::dw;

namespace {

class Wide : public FontMetrics {
public:
    int textWidth(const host::String& text, const FontSpec&) const override {
        return 100 * static_cast<int>(text.size());
    }
    int lineHeight(const FontSpec&) const override { return 77; }
};

}  // namespace

TEST(Metrics, FixedMetricsAreDeterministic) {
    FixedFontMetrics m;
    FontSpec twelvePoint;
    twelvePoint.height = -12;  // 12 points: 16 pixels
    EXPECT_EQ(FixedFontMetrics::pixelHeight(twelvePoint), 16);
    EXPECT_EQ(m.textWidth("ab", twelvePoint), pixelsToUnitsX(16));    // two halves
    EXPECT_EQ(m.textWidth("租碟", twelvePoint), pixelsToUnitsX(32));  // two full widths
    EXPECT_EQ(m.textWidth("", twelvePoint), 0);
    EXPECT_EQ(m.lineHeight(twelvePoint), pixelsToUnitsY(20));
    FontSpec units;
    units.height = 64;  // positive: layout units, 16 pixels
    EXPECT_EQ(FixedFontMetrics::pixelHeight(units), 16);
    FontSpec bigger = twelvePoint;
    bigger.height = -16;
    EXPECT_GT(m.textWidth("ab", bigger), m.textWidth("ab", twelvePoint));
}

TEST(Metrics, FrontEndMetricsCanBeInstalled) {
    FontSpec f;
    int fixed = fontMetrics().textWidth("abc", f);
    setFontMetrics(std::make_shared<Wide>());
    EXPECT_EQ(fontMetrics().textWidth("abc", f), 300);
    EXPECT_EQ(fontMetrics().lineHeight(f), 77);
    setFontMetrics(nullptr);
    EXPECT_EQ(fontMetrics().textWidth("abc", f), fixed);
}

TEST(Metrics, ObjectsGiveTheirFont) {
    auto d =
        parseDefinition(host::String("text(band=header text=\"a\" name=t font.face=\"宋体\" font.height=\"-9\" "
                                     "font.weight=\"700\" font.italic=\"1\" "
                                     "font.underline=\"1\" font.charset=\"134\")"));
    ASSERT_TRUE(d.ok());
    FontSpec f = d.definition->object("t")->font();
    EXPECT_EQ(f.face, "宋体");
    EXPECT_EQ(f.height, -9);
    EXPECT_EQ(f.weight, 700);
    EXPECT_TRUE(f.italic);
    EXPECT_TRUE(f.underline);
    EXPECT_EQ(f.charset, 134);
}
