#pragma once
// The rental application's main window: the icon menu on the left, the
// product name, help and exit buttons, the contact link and the status bar.
#include <memory>

#include "host/dw/control.h"
#include "host/ui/controls.h"
#include "host/ui/window.h"
#include "rental/shell/uo_comctl_statusbar.h"

class w_main_dw_menu : public host::dw::DataWindowControl {
public:
    int32_t mousemove(uint32_t flags, int16_t xpos, int16_t ypos);
    int32_t lbuttonup(uint32_t flags, int16_t xpos, int16_t ypos);
    int32_t clicked(int16_t xpos, int16_t ypos, int32_t row, host::Value dwo);
    int32_t rowfocuschanged(int32_t currentrow);

    // The menu entry under the pointer: its row, 0 when the pointer is on
    // no picture and no caption.
    int32_t entryUnderPointer();
    void highlight();
};

class w_main_pb_1 : public host::ui::PictureButton {
public:
    int32_t clicked();
};

class w_main_pb_2 : public host::ui::PictureButton {
public:
    int32_t clicked();
};

class w_main : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticHyperLink> shl_1;
    std::shared_ptr<w_main_pb_2> pb_2;
    std::shared_ptr<w_main_pb_1> pb_1;
    std::shared_ptr<host::ui::StaticText> st_2;
    std::shared_ptr<host::ui::StaticText> st_1;
    std::shared_ptr<w_main_dw_menu> dw_menu;
    std::shared_ptr<uo_comctl_statusbar> uo_statusbar;

    int32_t create();
    int32_t open();
};
