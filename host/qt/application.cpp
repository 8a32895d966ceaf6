#include "host/qt/application.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/core/application.h"
#include "host/core/runtime.h"
#include "host/dw/metrics.h"
#include "host/qt/dialogs.h"
#include "host/qt/input.h"
#include "host/qt/metrics.h"
#include "host/qt/peers.h"
#include "host/ui/messagebox.h"
#include "host/ui/window.h"

namespace host::qt {

namespace {
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

bool displayAvailable() {
    if (QGuiApplication::instance()) return true;
    return envSet("QT_QPA_PLATFORM") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

void installFrontEnd(bool dialogs) {
    if (dialogs) ui::setDialogProvider(std::make_shared<QtDialogs>());
    dw::setFontMetrics(std::make_shared<QtFontMetrics>());
    installInputRouting();
    ui::setModalDriver([](ui::Window& w) { runModal(w); });
}

int runApplication(std::string_view appClass, int argc, char** argv, std::function<void()> started) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "No display: set DISPLAY to an X server (for example run under xvfb-run) "
                     "or QT_QPA_PLATFORM=offscreen.\n");
        return 1;
    }
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the host says when it ends
    installFrontEnd(true);

    bool ended = false;
    auto& hooks = Application::hooks();
    auto previous = hooks.ended;
    hooks.ended = [previous, &ended] {
        if (previous) previous();
        ended = true;
        QCoreApplication::exit(0);
    };

    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    auto app = Application::start(appClass, String(commandLine));
    if (!app) {
        std::fprintf(stderr, "Unknown application class: %.*s\n", static_cast<int>(appClass.size()), appClass.data());
        hooks.ended = previous;
        return 1;
    }
    setQuitWhenNoWindows(true);
    pumpHost();
    int rc = 0;
    if (!ended && !app->ended() && !ui::openWindows().empty()) {
        if (started) QTimer::singleShot(0, &qapp, started);
        // Idle(n): the idle event after n seconds without the person's input.
        QTimer idle;
        long long idleFiredAt = -1;
        QObject::connect(&idle, &QTimer::timeout, &qapp, [&app, &idleFiredAt] {
            int seconds = app->idleSeconds();
            long long quiet = msSinceInput();
            if (quiet < idleFiredAt) idleFiredAt = -1;  // input came since
            if (seconds <= 0 || quiet < seconds * 1000LL || idleFiredAt >= 0) return;
            idleFiredAt = quiet;
            app->fireIdle();
            pumpHost();
        });
        idle.start(250);
        rc = qapp.exec();
    }
    setQuitWhenNoWindows(false);
    dropAllPeers();
    ui::closeAllWindows();
    EventQueue::instance().clear();
    ui::setModalDriver(nullptr);
    ui::setDialogProvider(nullptr);
    dw::setFontMetrics(nullptr);
    hooks.ended = previous;
    return rc;
}

}  // namespace host::qt
