#include "rental/shell/w_main.h"

#include "host/core/builtins_date.h"
#include "host/core/builtins_string.h"
#include "host/core/names.h"
#include "rental/shell/music.h"
#include "rental/shell/of_additem.h"
#include "rental/shell/settings.h"

using host::Args;
using host::String;
using host::Value;

namespace {

void font(host::ui::GraphicObject& o, const char* face, int16_t points, bool underline = false) {
    o.setProperty("FaceName", Value(String(face)));
    o.setProperty("TextSize", Value(static_cast<int16_t>(-points)));
    o.setProperty("Weight", Value(int16_t{400}));
    o.setProperty("CharSet", Value(int16_t{134}));
    o.setProperty("Underline", Value(underline));
}

template <class C>
void place(C& c, int32_t x, int32_t y, int32_t width, int32_t height) {
    c.move(x, y);
    c.resize(width, height);
}

String pictureBorder() {
    music* app = rental::app();
    return app ? app->is_pictureborder : String("6");
}

void setPictureBorder(const char* code) {
    if (music* app = rental::app()) app->is_pictureborder = code;
}

}  // namespace

int32_t w_main::create() {
    setWindowType(host::ui::WindowType::Main);
    setProperty("Title", Value(String("Vessane音像出租管理系统")));
    resize(3657, 2300);
    setProperty("TitleBar", Value(true));
    setProperty("ControlMenu", Value(true));
    setProperty("MinBox", Value(true));
    setProperty("MaxBox", Value(false));
    setProperty("Resizable", Value(false));
    setProperty("BackColor", Value(int32_t{12639424}));

    const String address = rental::contactAddress();
    shl_1 = createControl<host::ui::StaticHyperLink>("statichyperlink", "shl_1");
    place(*shl_1, 1504, 1708, 1056, 96);
    shl_1->setText(String("Email:") + address);
    shl_1->setProperty("URL", Value(String("mailto:") + address));
    font(*shl_1, "Arial", 16, true);
    shl_1->setProperty("CharSet", Value(int16_t{134}));
    shl_1->setProperty("PointerName", Value(String("HyperLink!")));
    shl_1->setProperty("BackColor", Value(int32_t{12639424}));
    shl_1->setProperty("FocusRectangle", Value(false));

    pb_2 = createControl<w_main_pb_2>("w_main`pb_2", "pb_2");
    place(*pb_2, 1861, 1952, 462, 120);
    pb_2->setText("  帮助");
    pb_2->setProperty("HTextAlign", Value(int16_t{1}));
    font(*pb_2, "楷体_GB2312", 16);
    pb_2->setTabOrder(30);

    pb_1 = createControl<w_main_pb_1>("w_main`pb_1", "pb_1");
    place(*pb_1, 2930, 1952, 462, 120);
    pb_1->setText("退出系统");
    pb_1->setProperty("HTextAlign", Value(int16_t{1}));
    font(*pb_1, "楷体_GB2312", 16);
    pb_1->setTabOrder(20);

    st_2 = createControl<host::ui::StaticText>("statictext", "st_2");
    place(*st_2, 1801, 736, 1015, 96);
    st_2->setText("版本1.6");
    font(*st_2, "楷体_GB2312", 16);
    st_2->setProperty("TextColor", Value(int32_t{16711680}));
    st_2->setProperty("BackColor", Value(int32_t{12639424}));
    st_2->setEnabled(false);
    st_2->setProperty("FocusRectangle", Value(false));

    st_1 = createControl<host::ui::StaticText>("statictext", "st_1");
    place(*st_1, 896, 480, 2523, 224);
    st_1->setText("Vessane影碟出租管理系统");
    font(*st_1, "楷体_GB2312", 36);
    st_1->setProperty("TextColor", Value(int32_t{16711680}));
    st_1->setProperty("BackColor", Value(int32_t{12639424}));
    st_1->setEnabled(false);
    st_1->setProperty("FocusRectangle", Value(false));

    dw_menu = createControl<w_main_dw_menu>("w_main`dw_menu", "dw_menu");
    place(*dw_menu, 41, 20, 434, 2064);
    dw_menu->setProperty("DataObject", Value(String("d_select")));
    dw_menu->setProperty("LiveScroll", Value(true));
    dw_menu->setTabOrder(10);

    uo_statusbar = createControl<uo_comctl_statusbar>("uo_comctl_statusbar", "uo_statusbar");
    uo_statusbar->move(763, 2080);
    return 0;
}

int32_t w_main::open() {
    Args parts{Value::array(host::Type::Long, {Value(int32_t{300}), Value(int32_t{600}), Value(int32_t{-1})})};
    uo_statusbar->call("of_setparts", parts);
    Args credit{Value(int16_t{0}), Value(rental::creditLine())};
    uo_statusbar->call("of_settext", credit);
    Args thanks{Value(int16_t{1}), Value(String("特别感谢：Pellam及所有帮助我的人"))};
    uo_statusbar->call("of_settext", thanks);
    Args login{Value(int16_t{2}), Value(String("登录日期: ") + host::StringOf(Value(host::Today()), "yyyy-mm-dd"))};
    uo_statusbar->call("of_settext", login);

    struct Item {
        int16_t id;
        const char* icon;
        const char* caption;
    };
    static const Item kItems[] = {{1, "notes.bmp", "租碟"},    {2, "mail.bmp", "还碟"},
                                  {3, "calendar.bmp", "办卡"}, {4, "computer.bmp", "查询修改"},
                                  {5, "outbox.bmp", "进货"},   {6, "sent.bmp", " 设置"}};
    for (const Item& item : kItems) {
        Args a{Value(item.id), Value(String(item.icon)), Value(String(item.caption)), Value(item.id)};
        rental::call_global("of_additem", a);
    }
    return 0;
}

int32_t w_main_pb_2::clicked() {
    music* app = rental::app();
    if (!app) return 0;
    Args a{Value(static_cast<int32_t>(window()->handle())), Value(String("vmoravine.chm")),
           Value(app->hh_display_topic), Value(String("sysintroduction.htm"))};
    app->call("htmlhelpa", a);
    return 0;
}

int32_t w_main_pb_1::clicked() {
    host::ui::Close(*window());
    return 0;
}

int32_t w_main_dw_menu::entryUnderPointer() {
    const std::string at = host::Lower(getObjectAtPointer()).bytes();
    if (at.rfind("bitmapshow", 0) != 0 && at.rfind("p_name", 0) != 0) return 0;
    const auto tab = at.find('\t');
    return tab == std::string::npos ? 0 : std::atoi(at.c_str() + tab + 1);
}

void w_main_dw_menu::highlight() {
    modify(String("bitmapshow.Border=\"0\tIF (CurrentRow() = GetRow(), ") + pictureBorder() + ", 0)\"");
}

int32_t w_main_dw_menu::mousemove(uint32_t, int16_t, int16_t) {
    setPictureBorder("6");
    if (int32_t row = entryUnderPointer()) {
        setRow(row);
        highlight();
    } else {
        modify("bitmapshow.Border=\"0\"");
    }
    return 0;
}

int32_t w_main_dw_menu::lbuttonup(uint32_t, int16_t, int16_t) {
    if (entryUnderPointer() && pictureBorder() == String("5")) {
        setPictureBorder("6");
        modify("bitmapshow.Border=\"0\tIF (CurrentRow() = GetRow(), 6, 0)\"");
    }
    return 0;
}

int32_t w_main_dw_menu::clicked(int16_t, int16_t, int32_t row, Value) {
    setPictureBorder("5");
    if (int32_t entry = entryUnderPointer()) {
        setRow(entry);
        highlight();
    } else {
        modify("bitmapshow.Border=\"0\"");
    }
    static const char* const kWindows[] = {"w_rent", "w_return", "w_banka", "w_investigate", "w_stock", "w_properties"};
    if (row >= 1 && row <= 6) host::ui::Open(kWindows[row - 1]);
    return 0;
}

int32_t w_main_dw_menu::rowfocuschanged(int32_t) {
    setPictureBorder("6");
    return 0;
}

HOST_REGISTER_CLASS_AS(w_main_dw_menu, "w_main`dw_menu", "datawindow", [](host::ClassBuilder<w_main_dw_menu>& c) {
    c.event("mousemove", &w_main_dw_menu::mousemove).boundTo("pbm_mousemove");
    c.event("lbuttonup", &w_main_dw_menu::lbuttonup).boundTo("pbm_lbuttonup");
    c.event("clicked", &w_main_dw_menu::clicked);
    c.event("rowfocuschanged", &w_main_dw_menu::rowfocuschanged);
});
HOST_REGISTER_CLASS_AS(w_main_pb_1, "w_main`pb_1", "picturebutton",
                       [](host::ClassBuilder<w_main_pb_1>& c) { c.event("clicked", &w_main_pb_1::clicked); });
HOST_REGISTER_CLASS_AS(w_main_pb_2, "w_main`pb_2", "picturebutton",
                       [](host::ClassBuilder<w_main_pb_2>& c) { c.event("clicked", &w_main_pb_2::clicked); });
HOST_REGISTER_CLASS(w_main, "window", [](host::ClassBuilder<w_main>& c) {
    c.event("create", &w_main::create);
    c.event("open", &w_main::open);
});
