#include "host/dw/metrics.h"

#include <mutex>

#include "host/core/units.h"
#include "host/dw/syntax.h"

namespace host::dw {

namespace {

std::mutex gMutex;
std::shared_ptr<const FontMetrics> gMetrics;

const FixedFontMetrics& fixedMetrics() {
    static const FixedFontMetrics m;
    return m;
}

}  // namespace

int FixedFontMetrics::pixelHeight(const FontSpec& font) {
    if (font.height < 0) return (-font.height * 96 + 36) / 72;  // points at 96 pixels per inch
    if (font.height > 0) return unitsToPixelsY(font.height);
    return 16;
}

int FixedFontMetrics::textWidth(const host::String& text, const FontSpec& font) const {
    int px = pixelHeight(font);
    int halves = 0;  // width in half-heights
    const std::string& b = text.bytes();
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (doubleByteAt(b, i)) {
            halves += 2;
            ++i;
        } else {
            halves += 1;
        }
    }
    return pixelsToUnitsX(halves * px / 2);
}

int FixedFontMetrics::lineHeight(const FontSpec& font) const {
    int px = pixelHeight(font);
    return pixelsToUnitsY(px + (px + 3) / 4);
}

const FontMetrics& fontMetrics() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gMetrics) return *gMetrics;
    return fixedMetrics();
}

void setFontMetrics(std::shared_ptr<const FontMetrics> metrics) {
    std::lock_guard<std::mutex> lock(gMutex);
    gMetrics = std::move(metrics);
}

int unitsToPixelsX(int units) {
    return static_cast<int>(host::xUnitsToPixels(units));
}
int unitsToPixelsY(int units) {
    return static_cast<int>(host::yUnitsToPixels(units));
}
int pixelsToUnitsX(int pixels) {
    return static_cast<int>(host::xPixelsToUnits(pixels));
}
int pixelsToUnitsY(int pixels) {
    return static_cast<int>(host::yPixelsToUnits(pixels));
}

}  // namespace host::dw
