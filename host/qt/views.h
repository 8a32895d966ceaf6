#pragma once
// Peers with painting of their own: the DataWindow view and the status bar.
#include <QPoint>
#include <memory>

#include "host/qt/peers.h"
#include "host/ui/userobject.h"

namespace host::qt {

std::unique_ptr<Peer> makeDataWindowPeer(ui::DataWindowControl& dw, QWidget* parent);
// An external visual user object of the class "msctls_statusbar32".
std::unique_ptr<Peer> makeStatusBarPeer(ui::UserObject& uo, QWidget* parent);

// A press at `pos` on the arrow of a DataWindow's current drop-down cell
// opens its list (true); anything else is the host's.
bool openDataWindowList(QWidget* view, QPoint pos);

// Stored in a widget's "hostPeer" property.
constexpr const char* kPeerProperty = "hostPeer";
// Scroll bars inside a view that handle their mouse themselves.
constexpr const char* kOwnMouseProperty = "hostOwnMouse";

}  // namespace host::qt
