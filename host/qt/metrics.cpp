#include "host/qt/metrics.h"

#include <QFontMetrics>

#include "host/qt/convert.h"

namespace host::qt {

int QtFontMetrics::textWidth(const String& text, const dw::FontSpec& font) const {
    QFontMetrics fm(fontOf(font));
    return static_cast<int>(xUnits(fm.horizontalAdvance(toQString(text))));
}

int QtFontMetrics::lineHeight(const dw::FontSpec& font) const {
    QFontMetrics fm(fontOf(font));
    return static_cast<int>(yUnits(fm.height()));
}

}  // namespace host::qt
