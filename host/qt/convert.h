#pragma once
// The one conversion between host models and the screen: texts (code page
// 936 <-> Qt's text), colours (the runtime's encoding and system colours),
// fonts (the original faces mapped to installed ones) and layout units.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <optional>

#include "host/core/string.h"
#include "host/dw/metrics.h"
#include "host/ui/color.h"
#include "host/ui/graphic.h"

namespace host::qt {

QString toQString(const String& s);
// Empty when the text holds a character that code page 936 cannot hold.
std::optional<String> fromQString(const QString& s);

// A plain colour as it is, a system colour by the system-colour table.
QColor toQColor(ui::Color c);
bool isTransparent(ui::Color c);

// The installed family that stands for an original face.
QString mappedFamily(const std::string& faceUtf8);
// TextSize as the runtime reads it: negative is points, positive is pixels.
// Points are taken at 96 pixels per inch, as the layout units are.
int textSizeToPixels(int textSize);
QFont makeFont(const std::string& faceUtf8, int pixelSize, int weight, bool italic, bool underline);
// The font of a window or control (FaceName, TextSize, Weight, Italic, Underline).
QFont fontOf(const ui::GraphicObject& o);
// The font of a DataWindow object (height: negative points, positive layout units).
QFont fontOf(const dw::FontSpec& f);

// The file of a picture name as scripts give it (through the host's path
// resolver: drive letters, backslashes, names matched without regard to case).
QString picturePath(const String& name);

// Layout units to pixels by the one rule (host/core/units.h).
int xPixels(long units);
int yPixels(long units);
long xUnits(int pixels);
long yUnits(int pixels);
QRect pixelRect(long x, long y, long width, long height);

}  // namespace host::qt
