#pragma once
// Windows for the front end's tests, and the Qt application they run in
// (the offscreen platform unless another one is asked for).
#include <QApplication>
#include <QImage>
#include <string>
#include <vector>

#include "host/dw/control.h"
#include "host/testing/driver.h"
#include "host/ui/userobject.h"

namespace qtfix {

QApplication& app();
std::vector<std::string>& log();

// w_qtmain: a main window as the rental shell has one, 3657 x 2300 units,
// background 12639424, titled "主窗口":
//   st_1   static text "Vessane影碟出租管理系统", 楷体_GB2312 36 points, blue, disabled, at (896, 480) 2523 x 224
//   sle_1  single-line edit [10] at (896, 900) 658 x 92; sle_2 [20] at (896, 1100)
//   cb_1   command button "打开(&O)" [30] at (1861, 1952) 462 x 120: opens w_qtchild
//   cb_ask command button "问" at (2930, 1952): opens the response window w_qtresp
//          and logs "returned " and its value
//   dw_1   DataWindow control over d_qtmenu [40] at (41, 20) 434 x 2064
//   uo_statusbar  the status bar at (763, 2080), parts 300, 600, -1 with three texts
// Every control logs its events ("sle_1.modified", "cb_1.clicked", …).
class w_qtmain : public host::ui::Window {
public:
    void create();
    void open();
};
// w_qtchild: a child window at (530, 20), 3049 x 2080, background 15793151, no title bar.
class w_qtchild : public host::ui::Window {
public:
    void create();
};

// The DataWindow control of the tests: the engine's control.
class t_qtdw : public host::dw::DataWindowControl {};

// A pixel's colour as 0xRRGGBB.
unsigned rgbAt(const QImage& image, int x, int y);

}  // namespace qtfix
