#pragma once
// uo_report: the report service of the payroll printing sheets. A print
// function loads one layout file (a generated one under the program folder,
// or the salary-table layout the month-end kept in "old" for a closed
// month), creates it in the caller's DataWindow control or data store,
// binds it to sqlca or, for a closed month, to gtran_fox with the month's
// archive tables, retrieves it, sets the margins of "salary.ini", puts the
// customer's name into the text `sorvenhald` and fills the last page with
// empty rows. The caller previews or prints the target; nothing here prints.
//
// Every print function gives 1 when the report is ready and -1 otherwise:
// a year or month that is not 1-4 and 1-2 digits, a missing or broken
// layout, an archive that cannot be connected (after a message), a failed
// retrieve (nothing appended), or a wizard level whose unit condition the
// statement does not hold.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/core/object.h"
#include "host/core/string.h"

namespace host::dw {
class DataWindow;
}

namespace paydesk {

class nvo_public_function;
class nv_compression;

// The parameter record of a report preview window; nothing here fills it.
struct s_preview_parameter {
    int16_t i_datawindow_type = 0;
    host::Value dw_datawindow_name = host::Value::null(host::Type::Object);  // a data store
    host::String s_datawindow_syntax;
    host::Value s_datastore = host::Value::null(host::Type::Object);
    host::String s_ffn;
    host::String s_ffy;
    host::String s_mode;
    host::String s_other;

    host::Value value() const;
    static s_preview_parameter from(const host::Value& record);
};

class uo_report : public host::PowerObject {
public:
    uo_report();
    ~uo_report() override;

    std::shared_ptr<nvo_public_function> iuo_func;
    std::shared_ptr<nv_compression> iuo_comp;

    using DS = host::rt::Object<"datastore">;
    using DW = host::rt::Object<"datawindow">;
    using S = host::rt::String;

    // The summary: created with margins and the customer's name, bound to
    // sqlca, not retrieved.
    int16_t of_print_all(DS& ads_report, S as_ffn, S as_ffy);
    int16_t of_print_all(DW& ads_report, S as_ffn, S as_ffy);
    // The salary table of a unit and month; with `mode` "old" a closed
    // month from its archive (the control overload reads the month's saved
    // layout in every mode).
    int16_t of_print_gzb(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive);
    int16_t of_print_gzb(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive);
    int16_t of_print_gzb(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode);
    int16_t of_print_gzb(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode);
    host::rt::String of_getcustomer();
    // The pay slips: no customer name, no empty rows, no group totals.
    int16_t of_print_bar(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive);
    int16_t of_print_bar(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode);
    int16_t of_print_bar(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive);
    int16_t of_print_bar(DS& ads_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S mode);
    // The salary table of a unit ("dw" or anything else), a class ("l"), a
    // section ("k") or a budget item ("x") whose id is as_dw_id.
    int16_t of_print_wizard(DW& adw_report, S as_dw_id, S as_ffn, S as_ffy, S as_isgive, S as_wizard);

    // Events: create runs constructor, destroy runs destructor.
    int32_t create();
    int32_t destroy();
    int32_t constructor();
    int32_t destructor();

    // The kinds of report the functions prepare, and the procedure they share.
    enum class Layout { SalaryTable, SavedSalaryTable, Summary, PaySlips };
    struct Job {
        Layout layout = Layout::SalaryTable;
        bool archiveMode = false;           // the mode was "old"
        int retrieveArgs = 4;               // 0 (no retrieval), 3 or 4
        bool integers = false;              // year and month passed as integers
        bool fill = true;                   // empty rows up to "rows", then group totals
        bool customer = true;               // the customer's name into sorvenhald
        std::optional<std::string> wizard;  // the wizard's level letter
    };
    int16_t run(host::dw::DataWindow& target, const Job& job, const host::String& dw_id, const host::String& ffn,
                const host::String& ffy, const host::String& isgive);

    // The unit condition of the salary table's statement, and its switched
    // forms for "l", "k" and "x" (nothing for any other level).
    static const std::string& unitCondition();
    static std::optional<std::string> switchedCondition(const std::string& level);
    // Empty rows the last page gets for a count of rows retrieved.
    static long fillCount(long count, long rows);
    // The "rows" setting of section "report": a number from 1, else 20.
    static long rowsSetting();

private:
    int16_t prepare(const host::Value& target, Job job, const S& dw_id, const S& ffn, const S& ffy, const S& isgive,
                    const S* mode);
};

}  // namespace paydesk
