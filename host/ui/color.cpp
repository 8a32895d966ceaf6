#include "host/ui/color.h"

#include <iterator>

namespace host::ui {

namespace {
struct Entry {
    SystemColor color;
    uint32_t flag;
    Color paint;
};
constexpr Entry kTable[] = {
    {SystemColor::WindowText, 0x02000000u, rgb(0, 0, 0)},
    {SystemColor::ButtonFace, 0x04000000u, rgb(192, 192, 192)},
    {SystemColor::ScrollBar, 0x08000000u, rgb(192, 192, 192)},
    {SystemColor::ApplicationWorkspace, 0x10000000u, rgb(128, 128, 128)},
    {SystemColor::Transparent, 0x20000000u, rgb(255, 255, 255)},
    {SystemColor::WindowBackground, 0x40000000u, rgb(255, 255, 255)},
};
}  // namespace

Color systemColorValue(SystemColor c) {
    for (auto& e : kTable)
        if (e.color == c) return static_cast<Color>(e.flag);
    return 0;
}

std::optional<SystemColor> systemColorOf(Color c) {
    uint32_t high = static_cast<uint32_t>(c) & 0xFF000000u;
    if (high == 0) return std::nullopt;
    // The highest flag decides: transparent with stray low bits stays transparent.
    for (int i = static_cast<int>(std::size(kTable)) - 1; i >= 0; --i)
        if (high & kTable[i].flag) return kTable[i].color;
    return std::nullopt;
}

Color resolveColor(Color c) {
    if (auto s = systemColorOf(c))
        for (auto& e : kTable)
            if (e.color == *s) return e.paint;
    return c & 0xFFFFFF;
}

}  // namespace host::ui
