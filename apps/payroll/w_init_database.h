#pragma once
// w_init_database: generates the print layouts from the current salary
// items through the layout generator uo_calculate: the salary table, the
// input form, the summary and the pay slips, each into its template folder.
// Each line shows how its layout came out; a layout that could not be
// generated keeps its previous file, and the sheet names it in a message.
// The same sheet answers to w_init_database_msql7, the name the full menu opens.
#include <cstdint>
#include <memory>

#include "host/ui/controls.h"
#include "host/ui/window.h"

namespace payrollapp {

class w_init_database : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticText> st_note;
    std::shared_ptr<host::ui::StaticText> st_print, st_dw, st_repall, st_bar;
    std::shared_ptr<host::ui::StaticText> st_print_result, st_dw_result, st_repall_result, st_bar_result;
    std::shared_ptr<host::ui::CommandButton> cb_generate, cb_close;

    int32_t open();
    int32_t cb_generate_clicked();
    int32_t cb_close_clicked();
};

}  // namespace payrollapp
