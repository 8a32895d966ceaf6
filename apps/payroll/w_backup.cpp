#include "apps/payroll/w_backup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <set>
#include <system_error>

#include "host/core/builtins_date.h"
#include "host/core/builtins_string.h"
#include "host/core/message.h"
#include "host/sql/connection.h"
#include "host/sql/transaction.h"
#include "host/ui/controltable.h"
#include "host/ui/mdi.h"
#include "host/ui/messagebox.h"
#include "host/win32/paths.h"

namespace payrollapp {

namespace fs = std::filesystem;
namespace ui = host::ui;
using host::String;
using host::Value;

const char* const w_backup::kTables[] = {"kml", "kmk", "kmx", "dwb", "ryb", "gzlb", "gzxm", "gzb", "dwhz", "sys_login"};

namespace {
const ui::Font kSong{"宋体", -10};
const char* kFilter = "工资数据备份 (*.db),*.db,所有文件 (*.*),*.*";

// A name as the person gave it: a Linux path as it stands, else a Windows
// spelling through the drive table.
fs::path nativePath(const String& file) {
    const std::string t = file.toUtf8();
    if (!t.empty() && t.front() == '/') return fs::path(t);
    return host::win32::toNativePath(file);
}

String spelled(const fs::path& p) {
    String w = host::win32::toWindowsPath(p);
    return w.empty() ? String(p.string()) : w;
}

// A file name beside `target` that no one else uses.
fs::path besides(const fs::path& target, const char* what) {
    return target.parent_path() / ("." + target.filename().string() + "." + what + "-" + std::to_string(::getpid()));
}

void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    fs::remove(fs::path(p.string() + "-journal"), ec);
}

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

// Copies database `from` into a new file `to` through the online backup;
// the reason into `err` on failure (and `to` removed).
bool copyDatabase(const fs::path& from, const fs::path& to, std::string& err) {
    removeQuietly(to);
    Db src, dst;
    int rc = sqlite3_open_v2(from.c_str(), &src.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(src.db, 5000);
    if (rc == SQLITE_OK) rc = sqlite3_open_v2(to.c_str(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        err = sqlite3_errmsg(dst.db ? dst.db : src.db);
        removeQuietly(to);
        return false;
    }
    sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b) {
        err = sqlite3_errmsg(dst.db);
        removeQuietly(to);
        return false;
    }
    int waited = 0;
    while ((rc = sqlite3_backup_step(b, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK) {
            if (waited >= 5000) break;
            sqlite3_sleep(50);
            waited += 50;
        }
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        err = sqlite3_errstr(rc);
        removeQuietly(to);
        return false;
    }
    return true;
}

// Whether file `p` is a sound database holding every payroll table.
bool isPayrollDatabase(const fs::path& p) {
    Db d;
    if (sqlite3_open_v2(p.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* st = nullptr;
    bool sound = false;
    if (sqlite3_prepare_v2(d.db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        sound = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!sound) return false;
    std::set<std::string> have;
    if (sqlite3_prepare_v2(d.db, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) !=
        SQLITE_OK)
        return false;
    while (sqlite3_step(st) == SQLITE_ROW) have.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const char* t : w_backup::kTables)
        if (!have.count(t)) return false;
    return true;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}
}  // namespace

int32_t w_backup::open() {
    is_mode = host::message().StringParm;
    const bool restore = is_mode.toUtf8() == "restore";
    if (!restore) is_mode = String("backup");
    setProperty("Title", Value(String(restore ? "数据恢复" : "数据备份")));
    cb_ok->setText(restore ? "恢复" : "备份");
    if (restore) {
        st_what->setText("用备份文件替换当前的工资数据库。恢复前请关闭其他窗口;当前数据中在备份之后所做的修改将丢失。");
    } else {
        st_what->setText("把工资数据库备份到一个文件。备份时可以继续工作,备份的是已经保存的数据。");
        const String day = host::StringOf(Value(host::Today()), String("yyyymmdd"));
        sle_file->setText(spelled(fs::current_path() / ("payroll_" + day.toUtf8() + ".db")));
    }
    return 0;
}

int32_t w_backup::cb_browse_clicked() {
    const bool restore = is_mode.toUtf8() == "restore";
    String path = sle_file->text(), file;
    const String dir = spelled(fs::current_path());
    const int rc = restore ? ui::GetFileOpenName("选择备份文件", path, file, "db", kFilter, dir)
                           : ui::GetFileSaveName("备份到", path, file, "db", kFilter, dir);
    if (rc == 1) sle_file->setText(path);
    return 0;
}

int32_t w_backup::cb_ok_clicked() {
    const String file = sle_file->text();
    if (file.toUtf8().find_first_not_of(' ') == std::string::npos) {
        ui::MessageBox("提示", "请输入或选择文件名。", ui::Icon::Exclamation);
        sle_file->setFocus();
        return 0;
    }
    if (is_mode.toUtf8() == "restore")
        wf_restore(file);
    else
        wf_backup(file);
    return 0;
}

int32_t w_backup::cb_close_clicked() {
    ui::Close(*this);
    return 0;
}

int w_backup::wf_backup(const String& file) {
    auto* sqlca = host::sql::sqlcaPtr();
    if (!sqlca || !sqlca->connection()) {
        ui::MessageBox("错误", "没有连接工资数据库。", ui::Icon::StopSign);
        return -1;
    }
    const fs::path live = sqlca->connection()->file();
    const fs::path target = nativePath(file);
    std::error_code ec;
    if (target.empty() || !fs::is_directory(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec)) {
        ui::MessageBox("错误", String("备份失败:文件夹不存在。\n") + file, ui::Icon::StopSign);
        return -1;
    }
    if (fs::is_directory(target, ec)) {
        ui::MessageBox("错误", String("备份失败:这是一个文件夹,请给出文件名。\n") + file, ui::Icon::StopSign);
        return -1;
    }
    if (sameFile(target, live)) {
        ui::MessageBox("错误", "不能备份到正在使用的工资数据库本身,请换一个文件名。", ui::Icon::StopSign);
        return -1;
    }
    if (fs::exists(target, ec) &&
        ui::MessageBox("提示", String("文件已存在,是否替换?\n") + file, ui::Icon::Question, ui::Buttons::YesNo, 2) != 1)
        return 0;
    const fs::path part = besides(target, "part");
    std::string err;
    if (!copyDatabase(live, part, err)) {
        ui::MessageBox("错误", String("备份失败:") + String(err), ui::Icon::StopSign);
        return -1;
    }
    fs::rename(part, target, ec);
    if (ec) {
        removeQuietly(part);
        ui::MessageBox("错误", String("备份失败:") + String(ec.message()), ui::Icon::StopSign);
        return -1;
    }
    ui::MessageBox("提示", String("数据备份成功。\n") + spelled(target), ui::Icon::Information);
    return 1;
}

int w_backup::wf_restore(const String& file) {
    auto* sqlca = host::sql::sqlcaPtr();
    if (!sqlca || !sqlca->connection()) {
        ui::MessageBox("错误", "没有连接工资数据库。", ui::Icon::StopSign);
        return -1;
    }
    const fs::path live = sqlca->connection()->file();
    const fs::path source = nativePath(file);
    std::error_code ec;
    if (source.empty() || !fs::is_regular_file(source, ec)) {
        ui::MessageBox("错误", String("找不到备份文件。\n") + file, ui::Icon::StopSign);
        return -1;
    }
    if (sameFile(source, live)) {
        ui::MessageBox("错误", "所选文件就是正在使用的工资数据库。", ui::Icon::StopSign);
        return -1;
    }
    if (Window* f = frame())
        for (Window* s : ui::sheetsOf(*f))
            if (s != this) {
                ui::MessageBox("提示", "请先关闭其他窗口,再恢复数据。", ui::Icon::Exclamation);
                return 0;
            }
    // The copy is checked where it will stay: beside the working database.
    const fs::path copy = besides(live, "restore");
    std::string err;
    if (!copyDatabase(source, copy, err) || !isPayrollDatabase(copy)) {
        removeQuietly(copy);
        ui::MessageBox("错误", String("所选文件不是工资数据库的备份,不能恢复。\n") + file, ui::Icon::StopSign);
        return -1;
    }
    if (ui::MessageBox("提示", "恢复将用所选的备份替换当前的全部工资数据,是否继续?", ui::Icon::Question,
                       ui::Buttons::YesNo, 2) != 1) {
        removeQuietly(copy);
        return 0;
    }
    // What is still pending belongs to the data being replaced.
    sqlca->rollback();
    if (sqlca->disconnect() != 0) {
        const String why = sqlca->SQLErrText;
        removeQuietly(copy);
        ui::MessageBox("错误", String("恢复失败,原来的数据没有改变:") + why, ui::Icon::StopSign);
        return -1;
    }
    const fs::path old = besides(live, "old");
    removeQuietly(old);
    fs::rename(live, old, ec);
    if (!ec) {
        fs::rename(copy, live, ec);
        if (ec) {
            std::error_code back;
            fs::rename(old, live, back);
        }
    }
    if (!ec && sqlca->connectFile(live, host::sql::Profile::payroll()) == 0) {
        removeQuietly(old);
        ui::MessageBox("提示", "数据恢复成功。", ui::Icon::Information);
        return 1;
    }
    // Back to the database there was.
    String why = ec ? String(ec.message()) : sqlca->SQLErrText;
    if (!ec) {
        std::error_code ec2;
        fs::remove(live, ec2);
        fs::rename(old, live, ec2);
    }
    removeQuietly(copy);
    sqlca->connectFile(live, host::sql::Profile::payroll());
    ui::MessageBox("错误", String("恢复失败,原来的数据没有改变:") + why, ui::Icon::StopSign);
    return -1;
}

// clang-format off
HOST_REGISTER_CLASS(w_backup, "window", [](host::ClassBuilder<w_backup>& c) {
    using W = w_backup;
    ui::controlTable(c, {{"Title", "数据备份"}, {"Width", 2400}, {"Height", 900}, {"TitleBar", true},
                         {"ControlMenu", true}, {"MinBox", true}, {"BackColor", 79741120}}, {
        {&W::st_what,   "statictext",     "st_what",   100, 80,  2100, 160, 0,  "",        kSong},
        {&W::st_file,   "statictext",     "st_file",   100, 320, 240,  80,  0,  "文件",    kSong},
        {&W::sle_file,  "singlelineedit", "sle_file",  350, 310, 1500, 92,  10, "",        kSong},
        {&W::cb_browse, "commandbutton",  "cb_browse", 1880, 304, 320, 104, 20, "浏览...", kSong},
        {&W::cb_ok,     "commandbutton",  "cb_ok",     1100, 520, 320, 108, 30, "备份",    kSong, {}, {},
         {{"Default", true}}},
        {&W::cb_close,  "commandbutton",  "cb_close",  1520, 520, 320, 108, 40, "关闭",    kSong, {}, {},
         {{"Cancel", true}}},
    });
    // clang-format on
    c.variable("is_mode", &W::is_mode);
    c.event("open", &W::open);
    c.control("cb_browse").event("clicked", &W::cb_browse_clicked);
    c.control("cb_ok").event("clicked", &W::cb_ok_clicked);
    c.control("cb_close").event("clicked", &W::cb_close_clicked);
});

}  // namespace payrollapp
