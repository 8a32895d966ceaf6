#pragma once
// The inquiry window on the counter windows' fixture database.
#include <string>

#include "host/ui/userobject.h"
#include "rental/counter/counter_fixture.h"
#include "rental/inquiry/w_investigate.h"

namespace inquiry_test {

using counter_test::Rows;

class Inquiry : public counter_test::Counter {
protected:
    w_investigate* openInquiry() { return dynamic_cast<w_investigate*>(openFunctionWindow("w_investigate")); }
    host::dw::DataWindowControl& list(const std::string& name) {
        return *drv.control<host::dw::DataWindowControl>("w_investigate." + name);
    }
    // One column of a list, "NULL" for null.
    std::vector<std::string> column(const std::string& listName, const char* col) {
        std::vector<std::string> out;
        auto& d = list(listName);
        for (long r = 1; r <= d.rowCount(); ++r) {
            host::Value v = d.getItem(r, col);
            out.push_back(v.isNull() ? "NULL" : v.toString().toUtf8());
        }
        return out;
    }
    void setText(const std::string& path, const std::string& text) {
        ctl("w_investigate." + path).setText(host::String(text));
    }
    // A person clicks on a page's control after choosing its page.
    void press(const std::string& path) {
        host::ui::Control& c = ctl("w_investigate." + path);
        showPageOf(c);
        drv.click(c);
    }
    // Makes a statement on `table` fail with `message` (a trigger).
    void failOn(const std::string& when, const std::string& table, const std::string& message = "injected") {
        counter_test::run(db, "CREATE TRIGGER fail_" + table + "_" + when + " BEFORE " + when + " ON " + table +
                                  " BEGIN SELECT RAISE(ABORT, '" + message + "'); END;");
    }
};

}  // namespace inquiry_test
