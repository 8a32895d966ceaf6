#pragma once
// The Qt front end as a program uses it.
#include <functional>
#include <string_view>

#include "host/core/string.h"

namespace host::qt {

// Opens a static hyperlink's URL with the desktop's handler: http, https
// and mailto links only. False when refused or not opened.
bool openLink(const host::String& url);

// Whether a screen can be opened: a running QApplication, a platform asked
// for (QT_QPA_PLATFORM), or an X or Wayland display.
bool displayAvailable();
// Installs the front end into a running QApplication: Qt's dialogs and the
// link opener (unless `dialogs` is false), the font metrics, the input routing and the
// response windows' modal loop.
void installFrontEnd(bool dialogs = true);
// Creates the QApplication, installs the front end, starts the application
// object of that class and runs until the application ends. 0 when it ran,
// 1 when the class is unknown or no display is there.
// `started`, when given, runs from Qt's loop once the application's first
// windows are on the screen (a screenshot, a scripted run).
int runApplication(std::string_view appClass, int argc, char** argv, std::function<void()> started = {});

}  // namespace host::qt
