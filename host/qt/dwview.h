#pragma once
// The DataWindow view paints the engine behind a DataWindow control from
// the object's definition: its bands, objects, borders and property
// expressions per row, the current cell's edit and the scroll bar.
#include <functional>

#include "host/dw/datawindow.h"
#include "host/ui/userobject.h"

namespace host::qt {

// The engine behind a DataWindow control: by default the control itself
// when it is one; an engine that keeps its rows elsewhere says where.
dw::DataWindow* engineOf(ui::DataWindowControl& c);
void setDataWindowResolver(std::function<dw::DataWindow*(ui::DataWindowControl&)> resolver);

// Runs the host's queue soon, from Qt's loop (host/qt/input.cpp).
void scheduleHostPump();

}  // namespace host::qt
