#pragma once
// Colours in the runtime's encoding: red + 256 * green + 65536 * blue.
// A value with one of the flag bits of the high byte set names a system
// colour instead; the low 24 bits then carry the colour the designer saw
// and are ignored (79741120 is 0x04C0C0C0: button face, drawn grey).
#include <cstdint>
#include <optional>

namespace host::ui {

using Color = int32_t;

constexpr Color rgb(int r, int g, int b) {
    return (r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF);
}
constexpr int redOf(Color c) {
    return c & 0xFF;
}
constexpr int greenOf(Color c) {
    return (c >> 8) & 0xFF;
}
constexpr int blueOf(Color c) {
    return (c >> 16) & 0xFF;
}

enum class SystemColor {
    WindowText,            // 33554432   (0x02000000)
    ButtonFace,            // 67108864   (0x04000000), also 79741120
    ScrollBar,             // 134217728  (0x08000000)
    ApplicationWorkspace,  // 268435456  (0x10000000), also 276856960
    Transparent,           // 536870912  (0x20000000), also 553648127
    WindowBackground,      // 1073741824 (0x40000000), also 1090519039
};

// The canonical value of a system colour (its flag bit alone).
Color systemColorValue(SystemColor c);
// The system colour a value names, if any.
std::optional<SystemColor> systemColorOf(Color c);
// The plain colour to paint: a plain value as it is, a system colour by the
// classic Windows scheme (Transparent answers the window background).
Color resolveColor(Color c);

}  // namespace host::ui
