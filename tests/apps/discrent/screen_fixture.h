// What the program's screen tests share (Qt's offscreen platform): the one
// QApplication, reading pixels back, and the shop's main window started and shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QRect>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "host/core/datetime.h"
#include "host/core/units.h"
#include "host/qt/application.h"
#include "host/qt/peers.h"
#include "rental/shell/fixture.h"
#include "rental/shell/w_main.h"

namespace discrent_screen {

// The one QApplication of the test program; an existing one is used as it is.
inline QApplication& app() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "test_apps_discrent";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* a = new QApplication(argc, argv);  // never destroyed: Qt's statics go first
    return *a;
}

inline unsigned rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFFu;
}

// Pixels of a rectangle of the image that differ from a colour; what lies
// outside the image counts for nothing.
inline int differing(const QImage& img, const QRect& r, unsigned background) {
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            if (rgb(img, x, y) != background) ++n;
    return n;
}

class MainOnScreen : public ::testing::Test {
protected:
    // Starts the program in `shop` and puts its main window on the screen.
    void showMain(const std::filesystem::path& shop) {
        world.enter(shop);
        host::qt::installFrontEnd(false);
        world.start();
        main = dynamic_cast<w_main*>(world.driver().window("w_main"));
        ASSERT_NE(main, nullptr);
        top = host::qt::makePeers(*main);
        host::qt::pumpHost();
    }
    void TearDown() override {
        host::qt::dropAllPeers();
        host::Clock::reset();  // for the tests that set it
    }
    // Clicks the picture of the icon menu's row `row`; the window `window`
    // it opened, null when none is open.
    host::ui::Window* openRow(int row, const char* window) {
        QWidget* menu = host::qt::peerWidget(*main->dw_menu);
        if (!menu) {
            ADD_FAILURE() << "the icon menu is not on the screen";
            return nullptr;
        }
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          QPoint(host::xUnitsToPixels(200), host::yUnitsToPixels(88 + (row - 1) * 320 + 100)));
        host::qt::pumpHost();
        return world.driver().window(window);
    }
    // Chooses an item through the box on the screen.
    void choose(host::ui::ListControl& list, const char* item) {
        auto* box = qobject_cast<QComboBox*>(host::qt::peerWidget(list));
        ASSERT_NE(box, nullptr);
        int i = box->findText(QString::fromUtf8(item));
        ASSERT_GE(i, 0) << item;
        box->activated(i);
        host::qt::pumpHost();
    }

    shell_fixture::World world;
    w_main* main = nullptr;
    QWidget* top = nullptr;
};

}  // namespace discrent_screen
