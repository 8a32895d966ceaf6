// A program killed while it records a rental: after a restart the rental
// is there whole or not at all, and no casual number serves two rentals.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "counter_fixture.h"
#include "host/core/datetime.h"
#include "host/sql/transaction.h"
#include "host/ui/window.h"
#include "host/win32/paths.h"
#include "host/win32/profile.h"

namespace fs = std::filesystem;
using counter_test::Rows;

namespace {

int killAt = 0;
int seen = 0;
bool armed = false;

int onStatement(unsigned, void*, void*, void*) {
    if (armed && ++seen == killAt) ::kill(::getpid(), SIGKILL);
    return 0;
}

// One casual rental of three discs through the window, as the clerk makes it.
void rentThree(host::testing::Driver& drv, std::initializer_list<const char*> discs, bool arm) {
    drv.open("w_counter_frame");
    auto rent = host::ui::Open("w_rent", host::ui::openWindowNamed("w_counter_frame").get());
    drv.run();
    auto& grid = *dynamic_cast<host::dw::DataWindowControl*>(rent->findControl("dw_rent"));
    grid.setFocus();
    long row = 1;
    for (const char* d : discs) {
        grid.setRow(row++);
        grid.setColumn("cdid");
        drv.type(d);
        drv.tab();
    }
    drv.choose(*dynamic_cast<host::ui::ListControl*>(rent->findControl("ddlb_cashpledge")), "现金");
    if (arm) {
        sqlite3_trace_v2(host::sql::sqlca().connection()->handle(), SQLITE_TRACE_STMT, onStatement, nullptr);
        armed = true;
    }
    drv.click(*rent->findControl("cb_1"));
}

std::string sequenceIn(const fs::path& folder) {
    return host::win32::readProfileValue(folder / "user.ini", "rent_number", "number").value_or("");
}

}  // namespace

TEST(KilledRental, LeavesAllOrNothingAndNeverReusesANumber) {
    const std::string stock =
        "SELECT id, rentnumber, totalnumber FROM cdimformation WHERE id IN "
        "('V001', 'V002', 'V003') ORDER BY id";
    bool completed = false;
    int none = 0, skipped = 0, whole = 0;
    for (int point = 1; !completed && point < 100; ++point) {
        fs::path folder = counter_test::freshFolder("kill");
        fs::path db = folder / "moravine.db";
        fs::copy_file(counter_test::builtDatabase(), db);
        counter_test::run(db, counter_test::kFixtureRows);
        host::win32::writeProfileValue(folder / "user.ini", "rent_number", "number", "7");
        const Rows before = counter_test::committed(db, stock);

        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{}});
            auto app = counter_test::startOn(folder);
            {
                host::testing::Driver drv;
                killAt = point;
                rentThree(drv, {"V001", "V002", "V003"}, true);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "point " << point;
        completed = !killed;

        // The restart sees the whole rental or none of it.
        Rows rows = counter_test::committed(db, "SELECT rentnumber, id FROM cdrentinfo ORDER BY id");
        const std::string seq = sequenceIn(folder);
        if (killed) (rows.empty() ? (seq == "8" ? skipped : none) : whole)++;
        if (rows.empty()) {
            EXPECT_EQ(counter_test::committed(db, stock), before) << "point " << point;
            EXPECT_TRUE(seq == "7" || seq == "8") << "point " << point << ": " << seq;
        } else {
            EXPECT_EQ(rows, (Rows{{"7", "V001"}, {"7", "V002"}, {"7", "V003"}})) << "point " << point;
            EXPECT_EQ(counter_test::committed(db, stock),
                      (Rows{{"V001", "2", "1"}, {"V002", "1", "6"}, {"V003", "0", "1"}}))
                << "point " << point;
            EXPECT_EQ(seq, "8") << "point " << point;
        }

        // The next rental after the restart takes a number of its own.
        {
            host::Clock::set(host::DateTime{*host::Date::make(2024, 3, 15), host::Time{}});
            auto app = counter_test::startOn(folder);
            {
                host::testing::Driver drv;
                rentThree(drv, {"D001"}, false);
                EXPECT_TRUE(drv.boxes().empty()) << "point " << point;
            }
            counter_test::stop(app);
            host::Clock::reset();
        }
        std::map<std::string, std::set<std::string>> discsByNumber;
        for (const auto& r : counter_test::committed(db, "SELECT rentnumber, id FROM cdrentinfo"))
            discsByNumber[r[0]].insert(r[1]);
        std::set<std::string> d001 = {"D001"};
        for (const auto& [number, discs] : discsByNumber)
            if (discs.count("D001")) {
                EXPECT_EQ(discs, d001) << "point " << point << ", number " << number;
            }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    EXPECT_TRUE(completed) << "the rental never ran to its end";
    // Killed before its end, between taking the number and the commit, and after the commit.
    EXPECT_GT(none, 3);
    EXPECT_GE(skipped, 1);
    EXPECT_GE(whole, 1);
}
