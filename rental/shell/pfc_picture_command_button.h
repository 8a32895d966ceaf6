#pragma once
// A command button with a picture left of its caption. The picture, a
// picture list box over the button, moves 3 units right and down while the
// button is held with the mouse or the space bar; the arrow keys move the
// focus on, Enter clicks, and a click reaches the host window as the
// control's own clicked event.
#include <cstdint>

#include "host/ui/controls.h"
#include "host/ui/userobject.h"

class pfc_picture_command_button;

class pfc_picture_command_button_command_button : public host::ui::CommandButton {
public:
    pfc_picture_command_button& owner();
    int32_t resize_(uint32_t sizetype, int16_t newwidth, int16_t newheight);
    int32_t mousemove(uint32_t flags, int16_t xpos, int16_t ypos);
    int32_t lbuttondown(uint32_t flags, int16_t xpos, int16_t ypos);
    int32_t lbuttonup(uint32_t flags, int16_t xpos, int16_t ypos);
    int32_t keydown(int32_t key, uint32_t keyflags);
    int32_t keyup(int32_t key, uint32_t keyflags);
    int32_t clicked();
};

class pfc_picture_command_button : public host::ui::UserObject {
public:
    host::String buttontext = "None";
    host::String bitmapname;
    bool default_ = false;
    bool cancel = false;
    int16_t buttonwidth = 0;
    int16_t buttonheight = 0;
    int32_t il_picx = 0;
    int32_t il_picy = 0;
    bool lb_inbounds = false;
    bool lb_keyboard = false;

    std::shared_ptr<host::ui::PictureListBox> uo_bitmap;
    std::shared_ptr<pfc_picture_command_button_command_button> command_button;

    pfc_picture_command_button();
    int32_t create();
    int32_t constructor();
    void of_setresize(int16_t is_width, int16_t is_height);
    void of_setproperties();
    void of_setenabled(bool is_enabled);
    void of_releasemouse();
    // The picture list box at a position inside the control.
    void placePicture(int32_t x, int32_t y);
};
