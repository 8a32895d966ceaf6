#pragma once
// w_jisuan: the calculation sheet of the current pay month.
//
// Its editor holds the salary formulas of "gongshi.dws"; 保存公式 checks
// every formula as the formula run will and writes the file (code page 936,
// CR LF, replaced whole), so that a refused formula never reaches the file.
// 计算工资 runs the formulas and the deduction step through uo_ext as one
// unit, 扣款清零 clears the deduction items, 汇总 rebuilds the month's unit
// summary, and 月末结转 closes the month: gzb, dwb and ryb archived into
// "old", the hierarchy tables kml, kmk and kmx copied there under their own
// names (the archived salary table's layout joins them), the month's
// layouts saved, then the roll-over to the next month. Every year passed is
// four digits and every month two, so that the archives' names and the
// report printing's agree.
//
// Every operation that writes the database runs under its own savepoint
// (those of uo_ext under uo_ext's) and commits only when all of it
// succeeded; otherwise it undoes its own statements and shows "错误" with
// the database's text. The grid shows the month's salaries after each.
#include <cstdint>
#include <memory>
#include <string>

#include "host/core/object.h"
#include "host/dw/control.h"
#include "host/ui/controls.h"
#include "host/ui/window.h"

namespace payrollapp {

class w_jisuan : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticText> st_month, st_gongshi, st_gzb;
    std::shared_ptr<host::ui::MultiLineEdit> mle_gongshi;
    std::shared_ptr<host::dw::DataWindowControl> dw_gzb;
    std::shared_ptr<host::ui::CommandButton> cb_save, cb_calc, cb_cleardec, cb_hz, cb_close, cb_exit;
    std::shared_ptr<host::PowerObject> iuo_ext;

    int32_t open();
    int32_t close();
    int32_t cb_save_clicked();
    int32_t cb_calc_clicked();
    int32_t cb_cleardec_clicked();
    int32_t cb_hz_clicked();
    int32_t cb_close_clicked();
    int32_t cb_exit_clicked();

    // The editor's text checked and written to "gongshi.dws"; 1, or -1 with a message.
    int32_t wf_save_formulas();
    // The formula file into the editor.
    void wf_load_formulas();
    // The month label and the salary grid, read again.
    void wf_refresh();

private:
    host::String saved_;  // the editor's text as last loaded or saved
};

}  // namespace payrollapp
