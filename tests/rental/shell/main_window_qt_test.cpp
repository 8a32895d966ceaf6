// The main window on a screen (Qt's offscreen platform): what a person sees
// of it, and a click on the menu opening a function window in its place.
#if __has_include(<QApplication>)
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <filesystem>

#include "fixture.h"
#include "host/core/units.h"
#include "host/qt/application.h"
#include "host/qt/convert.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#include "host/win32/statusbar.h"
#include "rental/shell/w_main.h"

namespace {
namespace fs = std::filesystem;
using shell_fixture::World;

QApplication& app() {
    static int argc = 1;
    static char name[] = "test_rental_shell";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* a = new QApplication(argc, argv);  // never destroyed: Qt's statics go first
    return *a;
}

unsigned rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFFu;
}

// Pixels of a rectangle that differ from a background colour.
int differing(const QImage& img, const QRect& r, unsigned background) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (rgb(img, x, y) != background) ++n;
    return n;
}

class MainWindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        fs::path shop = world.makeWorkdir("shop");
        for (const auto& f : fs::directory_iterator(fs::path(PROJECT_SOURCE_DIR) / "data" / "rental" / "icons"))
            if (f.path().extension() == ".bmp") fs::copy_file(f.path(), shop / f.path().filename());
        world.enter(shop);
        host::qt::installFrontEnd(false);
        world.start();
        main = dynamic_cast<w_main*>(world.driver().window("w_main"));
        ASSERT_NE(main, nullptr);
        top = host::qt::makePeers(*main);
        host::qt::pumpHost();
    }
    void TearDown() override { host::qt::dropAllPeers(); }
    World world;
    w_main* main = nullptr;
    QWidget* top = nullptr;
};

TEST_F(MainWindowOnScreen, ShowsItsMenuTextsAndStatusBar) {
    // 3657 x 2300 units: 800 x 575 pixels with the frame.
    EXPECT_EQ(top->size(), QSize(host::xUnitsToPixels(3657) - 2 * host::qt::kFrameBorder,
                                 host::yUnitsToPixels(2300) - host::qt::kCaptionHeight - 2 * host::qt::kFrameBorder));
    EXPECT_EQ(top->windowTitle(), QStringLiteral("Vessane音像出租管理系统"));
    QImage img = top->grab().toImage();
    EXPECT_EQ(rgb(img, 700, 300), 0xC0DCC0u);  // 12639424

    // Six pictures, each with its caption under it.
    QWidget* menu = host::qt::peerWidget(*main->dw_menu);
    ASSERT_NE(menu, nullptr);
    QImage m = menu->grab().toImage();
    const unsigned bg = rgb(m, m.width() - 2, m.height() - 2);
    for (int row = 1; row <= 6; ++row) {
        const int top_u = 88 + (row - 1) * 320;
        QRect picture(host::xUnitsToPixels(96), host::yUnitsToPixels(top_u + 16), host::xUnitsToPixels(210),
                      host::yUnitsToPixels(192));
        QRect caption(host::xUnitsToPixels(9), host::yUnitsToPixels(top_u + 224), host::xUnitsToPixels(370),
                      host::yUnitsToPixels(76));
        EXPECT_GT(differing(m, picture, bg), 200) << "picture of row " << row;
        EXPECT_GT(differing(m, caption, bg), 20) << "caption of row " << row;
    }

    // The status bar's three parts, each with its text.
    auto* bar = dynamic_cast<host::win32::StatusBar*>(main->uo_statusbar->windowProc());
    ASSERT_NE(bar, nullptr);
    QWidget* sb = host::qt::peerWidget(*main->uo_statusbar);
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(bar->partCount(), 3);
    QImage bars = sb->grab().toImage();
    const unsigned face = rgb(bars, 299 + host::win32::StatusBar::kSeparator / 2 + 1, 1);
    for (int part = 0; part < 3; ++part) {
        auto r = bar->partRect(part);
        QRect inside(r.left + 3, r.top + 2, std::min(r.right - r.left, 150) - 6, r.bottom - r.top - 4);
        EXPECT_GT(differing(bars, inside, face), 10) << "part " << part;
    }
}

TEST_F(MainWindowOnScreen, AClickOnTheMenuOpensTheWindowInItsPlace) {
    QWidget* menu = host::qt::peerWidget(*main->dw_menu);
    ASSERT_NE(menu, nullptr);
    // The picture of row 3.
    QPoint at(host::xUnitsToPixels(200), host::yUnitsToPixels(88 + 2 * 320 + 100));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    host::qt::pumpHost();
    host::ui::Window* banka = world.driver().window("w_banka");
    ASSERT_NE(banka, nullptr);
    QWidget* w = host::qt::peerWidget(*banka);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), top);
    EXPECT_EQ(w->geometry(), host::qt::pixelRect(530, 20, 3049, 2080));
    QImage img = top->grab().toImage();
    EXPECT_EQ(rgb(img, w->x() + 100, w->y() + 100), 0xFFFBF0u);  // 15793151
}

}  // namespace
#endif
