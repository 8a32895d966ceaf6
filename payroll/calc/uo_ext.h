#pragma once
// uo_ext: the salary service. It turns the formulas of "gongshi.dws" into
// updates of the salary table gzb, applies the deduction items, proposes
// codes for the coded tables, rolls the payroll over to the next pay month,
// keeps the unit summary dwhz and archives closed months into the folder
// "old" under the program folder.
//
// Every job that writes runs under its own savepoint on sqlca and either
// commits whole or leaves the database as it found it: a formula run and
// its deduction step are one unit, a roll-over commits its summary with the
// new month stamp. The pay month is read from section "current" of
// "salary.ini" at every call (today's year and month when there is none),
// so an object made before a roll-over works on the new month.
//
// Failures are shown in message boxes ("错误", in the archive "提示" and
// "用户信息") and give -1, or "err" from the code functions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/object.h"
#include "host/core/string.h"

namespace host::sql {
class Transaction;
}

namespace paydesk {

namespace calc {
struct FormulaColumns;
}

class uo_ext : public host::PowerObject {
public:
    uo_ext();
    ~uo_ext() override;

    // Instance variables.
    int16_t ii_ffn = 0;
    int16_t ii_ffy = 0;
    std::vector<host::String> is_comp_name;  // [0] is element 1
    host::String is_location;
    // nv_compression and nvo_public_function, reached by name.
    std::shared_ptr<host::PowerObject> iuo_comp;
    std::shared_ptr<host::PowerObject> iuo_func;

    int16_t of_calcolumn();
    host::rt::String of_replace(const host::rt::String& old_str, const host::rt::String& new_str,
                                const host::rt::String& mystring);
    int16_t of_calcdec();
    int16_t of_cleardec();
    host::rt::String of_get_id(const host::rt::String& as_tablename, const host::rt::String& as_colname,
                               const host::rt::String& as_arg);
    host::rt::String of_get_id2(const host::rt::String& as_tablename, const host::rt::String& as_colname,
                                const host::rt::String& as_arg);
    int16_t of_nextmonth(const host::rt::String& as_ffn, const host::rt::String& as_ffy,
                         const host::rt::String& as_ffn_old, const host::rt::String& as_ffy_old);
    int16_t of_dwhz_calc(const host::rt::String& as_dw_id, const host::rt::String& as_ffn,
                         const host::rt::String& as_ffy);
    int16_t of_dwhz_calc2(const host::rt::String& as_dw_id, const host::rt::String& as_ffn,
                          const host::rt::String& as_ffy);
    int16_t of_dwhz_calc3(const host::rt::String& as_dw_id, const host::rt::String& as_ffn,
                          const host::rt::String& as_ffy);
    int16_t of_hz();
    int16_t of_backup(const host::rt::String& as_tblname, const host::rt::String& as_driver,
                      const host::rt::String& as_ffn, const host::rt::String& as_ffy);
    int16_t of_check_old(const host::rt::String& as_ffn, const host::rt::String& as_ffy);
    void of_bkdws(const host::rt::String& as_ffn, const host::rt::String& as_ffy);

    // Events.
    int32_t create();
    int32_t destroy();
    int32_t constructor();
    int32_t destructor();

    // The texts of the statements of one summary rebuild, for the month
    // numbers y and m and the item codes in order: the delete, and the
    // insert (`withFlag`: with the paid-out flag column).
    static std::string summaryDelete(const std::string& y, const std::string& m);
    static std::string summarySelect(const std::vector<std::string>& codes, const std::string& y, const std::string& m,
                                     bool withFlag);
    static std::string summaryInsert(const std::vector<std::string>& codes, const std::string& y, const std::string& m,
                                     bool withFlag);

private:
    // The current pay month of "salary.ini" as texts, today's by default.
    void readPayMonth(host::String& year, host::String& month);
    void refreshPayMonth();
    int16_t deductions(bool clear, bool ownUnit, host::String& failed);
    int16_t rebuild(const host::rt::String& as_ffn, const host::rt::String& as_ffy, bool clearFirst, bool withFlag);
    bool itemCodes(const char* sql, std::vector<std::string>& codes);
    host::String nextCode(const host::rt::String& as_tablename, const host::rt::String& as_colname,
                          const host::rt::String& as_arg);
};

// The salary.ini section "current" written with both keys at once: the
// file is copied, changed and renamed into place, so that a kill leaves
// the old month or the new one, never half of each. 1, or -1.
int writePayMonth(const host::String& year, const host::String& month);

// What the salary formulas may name, read from the database: gzb's columns,
// and as targets the salary items' columns with hj and sfje. Where a read
// fails, the message to show instead (the database's text included).
std::optional<host::String> readFormulaColumns(calc::FormulaColumns& allowed);

}  // namespace paydesk
