#pragma once
// w_query: the criteria query window. A sheet opens it with OpenWithParm
// and its own DataWindow control; the window lists that DataWindow's
// columns that have a header text ("name_t"), takes one criterion a row
// in dw_criteria (column, operator, value, join) and closes with the
// sheet's SELECT extended by the criteria, or with "kvq" for Cancel. It
// neither retrieves nor applies the statement: the sheet does.
//
// The statement is built by query_sql: the conditions go into the
// top-level WHERE, values as literals. A row that cannot become a
// condition is named in a message on OK, and the window stays open.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/dw/control.h"
#include "host/ui/controls.h"
#include "host/ui/window.h"
#include "payroll/dwtools/query_sql.h"
#include "payroll/dwtools/u_dw.h"

namespace paydesk {

class w_query : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticText> st_1;
    std::shared_ptr<host::ui::CommandButton> cb_1;
    std::shared_ptr<host::ui::CheckBox> cbx_case_sensitive;
    std::shared_ptr<host::ui::CommandButton> cb_find;
    std::shared_ptr<u_dw> dw_criteria;

    // The caller's DataWindow; the window only reads it.
    std::shared_ptr<host::dw::DataWindowControl> i_dwtoacton;
    // Column k's type (ColType) at k - 1; empty for a column not listed.
    std::vector<host::String> i_asztypes;
    int32_t i_lrow = 0;

    host::String wf_escapechars(host::rt::String a_szvalue);
    void wf_resetfind();
    int32_t wf_find(host::rt::Long a_lstartrow);

    int32_t open();
    int32_t cb_1_clicked();
    int32_t cbx_case_sensitive_clicked();
    int32_t cb_find_clicked();
    int32_t dw_criteria_itemchanged(host::rt::Long row, host::Value dwo, host::rt::String data);

    // The criteria as the grid holds them now, and the statement they make.
    std::vector<query::Criterion> criteria() const;
    query::Built statement() const;

private:
    // The listed column of an index, nullptr for one outside the list.
    const host::String* typeOf(long k) const;
    // Retypes a row for column k: its type and the value field's code table.
    void typeRow(long row, long k);
};

}  // namespace paydesk
