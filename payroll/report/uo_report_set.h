#pragma once
// uo_report_set: the print-settings panel a printing window places on
// itself. of_set turns the panel's choices (copies, pages, odd or even,
// collation, print to file) into one Modify of the print attributes of the
// data store it is given.
//
// A typed page range may hold only digits, commas, hyphens and blanks; a
// print-to-file path goes into the Modify quoted, so that neither can add
// attributes of its own. "Current page" sends no range while the data
// store has no current row.
#include <cstdint>
#include <memory>
#include <optional>

#include "host/core/object.h"
#include "host/ui/controls.h"
#include "host/ui/userobject.h"

namespace host::dw {
class DataWindow;
}

namespace paydesk {

class uo_report_set : public host::ui::UserObject {
public:
    std::shared_ptr<host::ui::SingleLineEdit> sle_printer;
    std::shared_ptr<host::ui::EditMask> em_copies;
    std::shared_ptr<host::ui::RadioButton> rb_all, rb_current_page, rb_pages;
    std::shared_ptr<host::ui::SingleLineEdit> sle_page_range;
    std::shared_ptr<host::ui::StaticText> st_3;
    std::shared_ptr<host::ui::CheckBox> cbx_print_to_file, cbx_collate;
    std::shared_ptr<host::ui::CommandButton> cb_printer;
    std::shared_ptr<host::ui::StaticText> st_4;
    std::shared_ptr<host::ui::DropDownListBox> ddlb_range;
    std::shared_ptr<host::ui::StaticText> st_1;
    std::shared_ptr<host::ui::GroupBox> gb_1;
    std::shared_ptr<host::ui::StaticText> st_2;

    // "a" all, "c" the current page, "p" the typed pages; empty until a
    // radio button is clicked.
    host::String is_page_range;
    // The DataWindow control whose printer the panel shows, set by the host.
    host::Value idw_dw = host::Value::null(host::Type::Object);

    void of_page_range(host::rt::Object<"radiobutton"> who);
    int16_t of_set(host::rt::Object<"datastore">& ads_print);
    // The same on any DataWindow.
    int16_t apply(host::dw::DataWindow& print);
    // The Modify text of the panel's choices for `print`; nothing when the
    // print-to-file dialog was cancelled or failed, or the typed range is
    // refused (`refused` then tells which).
    std::optional<host::String> attributes(const host::dw::DataWindow& print, bool* refused = nullptr);

    int32_t rb_all_clicked();
    int32_t rb_current_page_clicked();
    int32_t rb_pages_clicked();
    int32_t cb_printer_clicked();
};

}  // namespace paydesk
