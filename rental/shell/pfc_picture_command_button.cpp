#include "rental/shell/pfc_picture_command_button.h"

#include "host/core/builtins_string.h"
#include "host/core/decimal.h"
#include "host/core/units.h"
#include "host/ui/input.h"

using host::Args;
using host::ParamDef;
using host::String;
using host::Type;
using host::Value;

namespace {
void setFont(host::ui::GraphicObject& o, int16_t size) {
    o.setProperty("FaceName", Value(String("楷体_GB2312")));
    o.setProperty("TextSize", Value(size));
    o.setProperty("Weight", Value(int16_t{400}));
    o.setProperty("CharSet", Value(int16_t{134}));
}

void keybd(pfc_picture_command_button& owner, int16_t vk, uint32_t flags) {
    Args a{Value(vk), Value(int16_t{0}), Value(flags), Value(uint32_t{0})};
    owner.call("keybd_event", a);
}
}  // namespace

pfc_picture_command_button::pfc_picture_command_button() {
    setKind(host::ui::UserObjectKind::CustomVisual);
    resize(329, 100);
}

int32_t pfc_picture_command_button::create() {
    uo_bitmap = createControl<host::ui::PictureListBox>("pfc_picture_command_button`uo_bitmap", "uo_bitmap");
    uo_bitmap->move(5, 0);
    uo_bitmap->resize(69, 60);
    uo_bitmap->setTabOrder(20);
    uo_bitmap->setEnabled(false);
    uo_bitmap->setProperty("Border", Value(false));
    uo_bitmap->setProperty("Sorted", Value(false));
    setFont(*uo_bitmap, -9);
    command_button = createControl<pfc_picture_command_button_command_button>(
        "pfc_picture_command_button`command_button", "command_button");
    command_button->resize(329, 100);
    command_button->setTabOrder(10);
    setFont(*command_button, -9);
    return 0;
}

int32_t pfc_picture_command_button::constructor() {
    command_button->move(0, 0);
    uo_bitmap->move(0, 0);
    command_button->setProperty("Cancel", Value(cancel));
    command_button->setProperty("Default", Value(default_));
    if (buttonwidth == 0 || buttonheight == 0) {
        buttonwidth = static_cast<int16_t>(host::UnitsToPixels(width(), host::ConvertType::XUnitsToPixels));
        buttonheight = static_cast<int16_t>(host::UnitsToPixels(height(), host::ConvertType::YUnitsToPixels));
    }
    of_setresize(buttonwidth, buttonheight);
    of_setproperties();
    return 0;
}

void pfc_picture_command_button::of_setresize(int16_t is_width, int16_t is_height) {
    const auto w = static_cast<int16_t>(host::PixelsToUnits(is_width, host::ConvertType::XPixelsToUnits));
    const auto h = static_cast<int16_t>(host::PixelsToUnits(is_height, host::ConvertType::YPixelsToUnits));
    command_button->resize(w, h);
    Args a{Value(uint32_t{0}), Value(w), Value(h)};
    command_button->triggerEvent("resize", a);
}

void pfc_picture_command_button::of_setproperties() {
    const std::string& name = bitmapname.bytes();
    bool valid = !host::Trim(bitmapname).empty();
    if (valid) {
        const std::string tail = name.size() >= 3 ? name.substr(name.size() - 3) : name;
        valid = tail == "gif" || tail == "bmp" || tail == "jpg" || (!name.empty() && name.back() == '!');
    }
    if (valid) {
        command_button->setText(String("   ") + buttontext);
        uo_bitmap->Reset();
        uo_bitmap->setProperty("Redraw", Value(false));
        uo_bitmap->DeletePictures();
        int picture = uo_bitmap->AddPicture(bitmapname);
        uo_bitmap->AddItem(String(), picture);
        uo_bitmap->SelectItem(1);
        uo_bitmap->SelectItem(0);
        uo_bitmap->setProperty("Redraw", Value(true));
    } else {
        uo_bitmap->setVisible(false);
        command_button->setText(buttontext);
    }
    command_button->setProperty("FaceName", Value(String("楷体_GB2312")));
    command_button->setProperty("TextSize", Value(int16_t{16}));
    if (!enabled()) command_button->setEnabled(false);
}

void pfc_picture_command_button::of_setenabled(bool is_enabled) {
    command_button->setEnabled(is_enabled);
}

void pfc_picture_command_button::of_releasemouse() {}

void pfc_picture_command_button::placePicture(int32_t x, int32_t y) {
    uo_bitmap->move(x, y);
}

pfc_picture_command_button& pfc_picture_command_button_command_button::owner() {
    return *static_cast<pfc_picture_command_button*>(parentGraphic());
}

int32_t pfc_picture_command_button_command_button::resize_(uint32_t, int16_t newwidth, int16_t newheight) {
    // (w - w / 3.75) / 8 and (h - h / 1.75) / 2 in decimals, fraction dropped.
    const host::Decimal w(int64_t{newwidth}), h(int64_t{newheight});
    const host::Decimal x = (w - w / host::Decimal::fromUnits(375, 2)) / host::Decimal(int64_t{8});
    const host::Decimal y = (h - h / host::Decimal::fromUnits(175, 2)) / host::Decimal(int64_t{2});
    auto& o = owner();
    o.il_picx = static_cast<int32_t>(x.toInt64());
    o.il_picy = static_cast<int32_t>(y.toInt64());
    o.placePicture(o.il_picx, o.il_picy);
    return 0;
}

int32_t pfc_picture_command_button_command_button::mousemove(uint32_t, int16_t xpos, int16_t ypos) {
    auto& o = owner();
    if (o.lb_keyboard) return 0;
    const bool inside =
        xpos >= x() && ypos >= y() &&
        host::Decimal(int64_t{xpos}) <= host::Decimal(int64_t{width()}) - host::Decimal::fromUnits(1, 1) &&
        host::Decimal(int64_t{ypos}) <= host::Decimal(int64_t{height()}) - host::Decimal::fromUnits(1, 1);
    if (inside && host::ui::KeyDown(host::ui::key::LButton) && o.lb_inbounds)
        o.placePicture(o.il_picx + 3, o.il_picy + 3);
    else
        o.placePicture(o.il_picx, o.il_picy);
    return 0;
}

int32_t pfc_picture_command_button_command_button::lbuttondown(uint32_t, int16_t, int16_t) {
    auto& o = owner();
    o.lb_inbounds = true;
    o.placePicture(o.il_picx + 3, o.il_picy + 3);
    return 0;
}

int32_t pfc_picture_command_button_command_button::lbuttonup(uint32_t, int16_t, int16_t) {
    auto& o = owner();
    o.lb_inbounds = false;
    o.placePicture(o.il_picx, o.il_picy);
    return 0;
}

int32_t pfc_picture_command_button_command_button::keydown(int32_t key, uint32_t) {
    auto& o = owner();
    switch (key) {
        case 32:
            if (!o.lb_inbounds) {
                o.lb_keyboard = true;
                o.placePicture(o.il_picx + 3, o.il_picy + 3);
            }
            break;
        case 40:
        case 39:
            keybd(o, 9, 0);
            keybd(o, 9, 2);
            break;
        case 38:
        case 37:
            keybd(o, 16, 0);
            keybd(o, 9, 0);
            keybd(o, 9, 2);
            keybd(o, 16, 2);
            break;
        case 13:
            triggerEvent("clicked");
            break;
        default:
            break;
    }
    return 0;
}

int32_t pfc_picture_command_button_command_button::keyup(int32_t key, uint32_t) {
    if (key == 32) {
        auto& o = owner();
        o.lb_keyboard = false;
        o.placePicture(o.il_picx, o.il_picy);
    }
    return 0;
}

int32_t pfc_picture_command_button_command_button::clicked() {
    auto& o = owner();
    o.postEvent("clicked");
    o.of_releasemouse();
    return 0;
}

HOST_REGISTER_CLASS_AS(host::ui::PictureListBox, "pfc_picture_command_button`uo_bitmap", "picturelistbox", nullptr);
HOST_REGISTER_CLASS_AS(pfc_picture_command_button_command_button, "pfc_picture_command_button`command_button",
                       "commandbutton", [](host::ClassBuilder<pfc_picture_command_button_command_button>& c) {
                           using B = pfc_picture_command_button_command_button;
                           c.event("resize", &B::resize_).boundTo("pbm_size");
                           c.event("mousemove", &B::mousemove).boundTo("pbm_mousemove");
                           c.event("lbuttondown", &B::lbuttondown).boundTo("pbm_lbuttondown");
                           c.event("lbuttonup", &B::lbuttonup).boundTo("pbm_lbuttonup");
                           c.event("keydown", &B::keydown).boundTo("pbm_keydown");
                           c.event("keyup", &B::keyup).boundTo("pbm_keyup");
                           c.event("clicked", &B::clicked);
                       });

HOST_REGISTER_CLASS(pfc_picture_command_button, "userobject", [](host::ClassBuilder<pfc_picture_command_button>& c) {
    using P = pfc_picture_command_button;
    c.variable("buttontext", &P::buttontext);
    c.variable("bitmapname", &P::bitmapname);
    c.variable("default", &P::default_);
    c.variable("cancel", &P::cancel);
    c.variable("buttonwidth", &P::buttonwidth);
    c.variable("buttonheight", &P::buttonheight);
    c.variable("il_picx", &P::il_picx);
    c.variable("il_picy", &P::il_picy);
    c.variable("lb_inbounds", &P::lb_inbounds);
    c.variable("lb_keyboard", &P::lb_keyboard);
    c.event("clicked", {ParamDef{Type::ULong}, ParamDef{Type::Integer}, ParamDef{Type::Integer}}, nullptr)
        .returns(Type::Long);
    c.external("keybd_event", "user32.dll", "keybd_event",
               {ParamDef{Type::Integer}, ParamDef{Type::Integer}, ParamDef{Type::ULong}, ParamDef{Type::ULong}});
    c.function("of_setresize", &P::of_setresize);
    c.function("of_setproperties", &P::of_setproperties);
    c.function("of_setenabled", &P::of_setenabled);
    c.function("of_releasemouse", &P::of_releasemouse);
    c.event("create", &P::create);
    c.event("constructor", &P::constructor);
});
