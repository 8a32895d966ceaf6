#pragma once
// Report printing on a copy of the demo payroll database. The program
// folder is also the current folder (salary.ini, area.dat, the template
// folders, "old"), and an application object holds gtran_fox over "old".
//
// The small layouts of these tests read the table gzbnums (the numbers
// 1..45) and, for a closed month, its archive p200103gzbnums in "old" (the
// numbers 1..7): a unit id of "23" retrieves 23 rows now, 7 from the
// archive. Their text t_which tells which file was read, t_names shows
// what became of the table names, and the retrieved column m the month as
// it was passed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/application.h"
#include "host/dw/datastore.h"
#include "host/sql/transaction.h"
#include "host/win32/kernel32_dirs.h"
#include "payroll/common/fixture.h"
#include "payroll/report/uo_report.h"

namespace paydesk::testing {

class a_report_app : public host::Application {
public:
    host::Value gtran_fox;
};

class ReportTest : public Scratch {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::shared_ptr<uo_report> make() {
        auto o = std::dynamic_pointer_cast<uo_report>(host::ClassRegistry::instance().create("uo_report"));
        if (o) o->triggerEvent("create");
        return o;
    }
    static void exec(const std::string& sql) {
        ASSERT_EQ(0, host::sql::sqlca().executeImmediate(host::String(sql)))
            << sql << ": " << host::sql::sqlca().SQLErrText.toUtf8();
    }
    // A fixture layout: `which` names it, `args` its retrieval arguments
    // (4 for a salary table, 3 for pay slips); padded with blanks before
    // its last object up to `size` bytes when that is larger.
    static std::string fixtureLayout(const std::string& which, int args = 4, std::size_t size = 0);
    // Settings files and the customer list (GBK; the list compressed by
    // Python's zlib into the compressed format), given in UTF-8.
    void ini(const std::string& utf8) const { put(work_ / "salary.ini", host::String(utf8).bytes()); }
    void customers(const std::string& utf8) const;
    // The archive p200103gzbnums in "old".
    void archive() const;
    // The message texts shown so far as "title/text", and forgets them.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& b : boxes_->boxes) out.push_back(b.title.toUtf8() + "/" + b.text.toUtf8());
        boxes_->boxes.clear();
        return out;
    }
    static std::string utf8(const host::Value& v) { return v.isNull() ? "<null>" : v.toString().toUtf8(); }

    fs::path work_, db_, home_;
    std::shared_ptr<a_report_app> app_;
    std::shared_ptr<host::sql::Transaction> fox_;
};

}  // namespace paydesk::testing
