#pragma once
// The engine's text measuring with the fonts the screen paints with.
#include "host/dw/metrics.h"

namespace host::qt {

class QtFontMetrics : public dw::FontMetrics {
public:
    int textWidth(const String& text, const dw::FontSpec& font) const override;
    int lineHeight(const dw::FontSpec& font) const override;
};

}  // namespace host::qt
