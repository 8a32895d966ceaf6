#include "apps/payroll/genapp.h"

#include <filesystem>
#include <memory>

#include "host/sql/crypto.h"
#include "host/sql/transaction.h"
#include "host/ui/messagebox.h"
#include "host/ui/window.h"
#include "host/win32/paths.h"

namespace fs = std::filesystem;
using host::String;
using host::Value;

namespace payrollapp {

genapp* app() {
    return dynamic_cast<genapp*>(host::Application::current());
}

const char* frameMenuFor(const String& userLevel) {
    const std::string l = userLevel.toUtf8();
    if (l == "1") return "m_genapp_frame";
    if (l == "2") return "m_genapp_oprator";
    return "m_genapp_guest";
}

bool checkLogin(const String& uid, const String& password, String& level) {
    auto* sqlca = host::sql::sqlcaPtr();
    if (!sqlca || uid.empty()) return false;
    Value salt, hash, rounds, role;
    if (sqlca->selectInto("SELECT salt, hash, iterations, user_level FROM sys_login WHERE uid = :uid", {Value(uid)},
                          {&salt, &hash, &rounds, &role}) != 0 ||
        salt.isNull() || hash.isNull())
        return false;
    auto s = host::sql::crypto::fromHex(salt.toString().toUtf8());
    auto h = host::sql::crypto::fromHex(hash.toString().toUtf8());
    const int64_t n = rounds.toLongLong();
    if (!s || !h || h->empty() || n < 1 || n > 10'000'000) return false;
    const std::string derived =
        host::sql::crypto::pbkdf2HmacSha256(password.toUtf8(), *s, static_cast<uint32_t>(n), h->size());
    if (!host::sql::crypto::constantTimeEqual(derived, *h)) return false;
    level = role.toString();
    return true;
}

}  // namespace payrollapp

int32_t genapp::create() {
    AppName = "genapp";
    host::sql::createSqlca();
    return 0;
}

int32_t genapp::destroy() {
    if (auto* t = dynamic_cast<host::sql::Transaction*>(gtran_fox.toObject().get())) t->disconnect();
    host::sql::destroySqlca();
    return 0;
}

int32_t genapp::open(host::rt::String) {
    const fs::path here = fs::current_path();
    host::sql::Transaction& sqlca = host::sql::sqlca();
    sqlca.DBMS = "ODBC";
    sqlca.AutoCommit = false;
    const fs::path db = here / "payroll.db";
    if (!fs::exists(db) || sqlca.connectFile(db, host::sql::Profile::payroll()) != 0) {
        host::ui::MessageBox(
            "错误",
            String("数据库连接失败!\n") + (fs::exists(db) ? sqlca.SQLErrText : String("payroll.db 不在工作目录中")),
            host::ui::Icon::StopSign);
        Halt();
        return 0;
    }
    // The archives' transaction: set up here, connected by whoever uses it.
    auto fox = std::make_shared<host::sql::Transaction>();
    fox->DBMS = "ODBC";
    fox->AutoCommit = false;
    fox->DBParm = host::sql::dbparmConnectString(
        String("DefaultDir=") + host::sql::quoteConnectValue(host::win32::toWindowsPath(here / "old")));
    fox_ = fox;
    gtran_fox = Value::object(fox);
    host::ui::Open("w_yh_login");
    return 0;
}

HOST_REGISTER_CLASS(genapp, "application", [](host::ClassBuilder<genapp>& c) {
    c.variable("gtran_fox", &genapp::gtran_fox);
    c.event("create", &genapp::create);
    c.event("open", &genapp::open);
    c.event("destroy", &genapp::destroy);
});
