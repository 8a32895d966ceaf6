#pragma once
// w_backup: backup and restore of the payroll database, a sheet opened with
// "backup" or "restore" as its parameter.
//
// Backup copies the database, as it was last committed, into a file the
// person names (by default "payroll_yyyymmdd.db" in the working folder)
// through SQLite's online backup from a reading connection of its own, so
// that the copy is consistent while the program keeps working. The copy is
// written beside the target and renamed onto it when complete.
//
// Restore takes such a file: it is copied beside the working database and
// checked there (a sound database holding the payroll tables), the person
// is asked, and only then is sqlca disconnected, the copy renamed onto the
// working database and sqlca connected again. A failure at any step keeps
// the working database as it was. The other sheets must be closed first,
// since their rows would be the replaced database's.
//
// Paths the person types or chooses are only ever used as file names.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/ui/controls.h"
#include "host/ui/window.h"

namespace payrollapp {

class w_backup : public host::ui::Window {
public:
    std::shared_ptr<host::ui::StaticText> st_what, st_file;
    std::shared_ptr<host::ui::SingleLineEdit> sle_file;
    std::shared_ptr<host::ui::CommandButton> cb_browse, cb_ok, cb_close;

    // "backup" or "restore".
    host::String is_mode;

    int32_t open();
    int32_t cb_browse_clicked();
    int32_t cb_ok_clicked();
    int32_t cb_close_clicked();

    // The two operations on a file name as the person gave it; 1 done, 0
    // not done (cancelled or refused, told to the person), -1 failed.
    int wf_backup(const host::String& file);
    int wf_restore(const host::String& file);

    // The tables a payroll database holds.
    static const char* const kTables[];
};

}  // namespace payrollapp
