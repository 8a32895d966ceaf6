#pragma once
// The person's input on peer widgets goes to the host as input, queued with
// host::EventQueue::postInput; Qt's own handling of it (focus moves, an
// edit's own typing, shortcuts) never runs. The host's queue runs from Qt's
// loop, after which the peers show what it changed.
#include <functional>

#include "host/ui/window.h"

namespace host::qt {

// Installs the routing on the application (once; needs a QApplication).
void installInputRouting();
// Queues input for the host and has the queue run soon.
void postHostInput(std::function<void()> input);
// Milliseconds since the person's last input (for the application's Idle).
long long msSinceInput();
// Runs the host's queue until it is empty, then makes and updates peers and
// shows the host's focus. Safe to call from anywhere; inside a message box
// it only updates the peers.
void pumpHost();
// Ends Qt's loop once no host window is open (a running program).
void setQuitWhenNoWindows(bool quit);
// A response window's nested loop, run as a modal Qt loop until it closes.
void runModal(ui::Window& w);

// The message shown when typed text holds characters that code page 936
// cannot hold (UTF-8); the text is not stored.
extern const char* const kRefusedTextTitle;
extern const char* const kRefusedTextMessage;

}  // namespace host::qt
