#include "rental/inquiry/w_investigate.h"

#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "rental/inquiry/tabpage_1.h"
#include "rental/inquiry/tabpage_baofei.h"
#include "rental/inquiry/tabpage_dish.h"
#include "rental/inquiry/tabpage_tongji.h"
#include "rental/inquiry/tabpage_user.h"
#include "rental/inquiry/tabpage_zoushitu.h"

namespace inquiry {

w_investigate* windowOf(host::ui::GraphicObject& page) {
    for (host::PowerObject* p = page.parentObject(); p; p = p->parentObject())
        if (auto* w = dynamic_cast<w_investigate*>(p)) return w;
    return nullptr;
}

}  // namespace inquiry

int32_t w_investigate::open() {
    // Closes the other function windows, w_banka before the flag is set.
    rental::keep_one_window("winvestigate");
    host::sql::Transaction& sqlca = host::sql::sqlca();
    inquiry::tab_investigate& tab = *tab_investigate;
    // Each list is bound; five are filled now, the card list and the chart
    // by their own pages. A list that fails to retrieve stays empty.
    tab.tabpage_dish->dw_diskinfo->setTransObject(sqlca);
    tab.tabpage_dish->dw_diskinfo->retrieve();
    tab.tabpage_user->dw_card->setTransObject(sqlca);
    tab.tabpage_paiming->dw_paiming->setTransObject(sqlca);
    tab.tabpage_paiming->dw_paiming->retrieve();
    tab.tabpage_zoushitu->dw_zoushitu->setTransObject(sqlca);
    tab.tabpage_tongji->dw_1->setTransObject(sqlca);
    tab.tabpage_tongji->dw_1->retrieve();
    tab.tabpage_baofei->dw_2->setTransObject(sqlca);
    tab.tabpage_baofei->dw_2->retrieve();
    tab.tabpage_baofei->dw_3->setTransObject(sqlca);
    tab.tabpage_baofei->dw_3->retrieve();
    return 0;
}

void w_investigate::retrieveLists() {
    inquiry::tab_investigate& tab = *tab_investigate;
    tab.tabpage_dish->dw_diskinfo->retrieve();
    tab.tabpage_paiming->dw_paiming->retrieve();
    tab.tabpage_tongji->dw_1->retrieve();
    tab.tabpage_baofei->dw_2->retrieve();
    tab.tabpage_baofei->dw_3->retrieve();
    // The card list only when its page has filled it.
    auto& cards = *tab.tabpage_user->dw_card;
    if (cards.rowCount() + cards.filteredCount() > 0) cards.retrieve();
}

int32_t w_investigate::close() {
    rental::clear_window_flag("winvestigate");
    return 0;
}

namespace {
using T = inquiry::tab_investigate;
using R = inquiry::tabpage_paiming;
using W = w_investigate;
}  // namespace

HOST_REGISTER_CLASS_AS(inquiry::tabpage_paiming, "tabpage_paiming", "userobject", [](host::ClassBuilder<R>& c) {
    host::ui::controlTable(
        c, {{"Text", "排行榜"}, {"PictureName", "Custom092!"}, {"BackColor", 15793151}, {"TabBackColor", 15793151}},
        {
            {&R::dw_paiming,
             "datawindow",
             "dw_paiming",
             137,
             108,
             2642,
             1632,
             20,
             {},
             {},
             {},
             {},
             {{"DataObject", "d_paiming"},
              {"Border", true},
              {"BorderStyle", int16_t{2}},
              {"HScrollBar", true},
              {"VScrollBar", true},
              {"LiveScroll", true}}},
        });
});

HOST_REGISTER_CLASS_AS(inquiry::tab_investigate, "tab_investigate", "tab", [](host::ClassBuilder<T>& c) {
    // clang-format off
    host::ui::controlTable(c, {{"RaggedRight", true}, {"BackColor", 16777215}, {"FaceName", "楷体_GB2312"},
                               {"TextSize", int16_t{-12}}, {"Weight", int16_t{400}}}, {
        {&T::tabpage_dish, "tabpage_dish", "tabpage_dish", 18, 112, 2999, 1948},
        {&T::tabpage_user, "tabpage_user", "tabpage_user", 18, 112, 2999, 1948},
        {&T::tabpage_tongji, "tabpage_tongji", "tabpage_tongji", 18, 112, 2999, 1948},
        {&T::tabpage_zoushitu, "tabpage_zoushitu", "tabpage_zoushitu", 18, 112, 2999, 1948},
        {&T::tabpage_paiming, "tabpage_paiming", "tabpage_paiming", 18, 112, 2999, 1948},
        {&T::tabpage_1, "tabpage_1", "tabpage_1", 18, 112, 2999, 1948},
        {&T::tabpage_baofei, "tabpage_baofei", "tabpage_baofei", 18, 112, 2999, 1948},
    });
    // clang-format on
});

HOST_REGISTER_CLASS(w_investigate, "w_mother", [](host::ClassBuilder<W>& c) {
    host::ui::controlTable(c, {{"Width", 3058}, {"Height", 2092}},
                           {
                               {&W::tab_investigate, "tab_investigate", "tab_investigate", 14, 12, 3035, 2076, 10},
                           });
    c.event("open", &W::open);
    c.event("close", &W::close);
});
