// discrent: runs the rental application in its working folder, which holds
// "moravine.db", "user.ini", the menu pictures and the help file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/application.h"
#include "host/core/runtime.h"
#include "host/ui/window.h"
#include "host/win32/paths.h"
#if defined(DISCRENT_WITH_QT) && __has_include("host/qt/application.h")
#include "host/qt/application.h"
#define DISCRENT_QT 1
#endif

namespace fs = std::filesystem;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: discrent [--workdir FOLDER] [--headless]\n"
                 "  --workdir FOLDER  the shop's folder (default: the current folder)\n"
                 "  --headless        start without a screen: connect, open the main window, report, end\n");
}

// Without a screen the start-up still runs, so that a broken set-up shows.
int runHeadless() {
    auto app = host::Application::start("music");
    if (!app) {
        std::fprintf(stderr, "discrent: the rental application is not in this program\n");
        return 1;
    }
    host::EventQueue::instance().runAll();
    auto main = host::ui::openWindowNamed("w_main");
    if (!main) {
        std::fprintf(stderr, "discrent: the rental application ended during its start-up\n");
        return 1;
    }
    std::printf("discrent: started without a screen in %s; the database is connected and the main window \"%s\" "
                "is open. It closes now.\n",
                fs::current_path().c_str(), main->title().toUtf8().c_str());
    host::ui::closeAllWindows();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path workdir;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--workdir" && i + 1 < argc) {
            workdir = argv[++i];
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    if (!workdir.empty()) {
        std::error_code ec;
        fs::current_path(workdir, ec);
        if (ec) {
            std::fprintf(stderr, "discrent: cannot use the folder %s: %s\n", workdir.c_str(), ec.message().c_str());
            return 1;
        }
    }
    host::win32::installPathResolver();
    if (headless) return runHeadless();
#ifdef DISCRENT_QT
    if (host::qt::displayAvailable()) return host::qt::runApplication("music", argc, argv);
#endif
    std::fprintf(stderr,
                 "discrent: no screen to show the windows on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                 "Start it from a desktop session, or under a virtual screen with\n"
                 "    xvfb-run bash scripts/run-discrent.sh\n"
                 "or run the start-up alone with --headless.\n");
    return 1;
}
