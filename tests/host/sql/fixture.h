#pragma once
// A rental-like database in a temporary folder, registered as an ODBC data
// source in a registry file of the test's own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/sql/transaction.h"
#include "host/win32/registry.h"

namespace host::sql::testing {
namespace fs = std::filesystem;

inline const char* kSchema = R"(
CREATE TABLE cd (id VARCHAR(20) NOT NULL PRIMARY KEY, cdname VARCHAR(100), rentnumber INTEGER,
                 cash DECIMAL(10,2), cddate DATE, stamp DATETIME, price REAL);
CREATE TABLE note (n INTEGER, body TEXT);
INSERT INTO cd VALUES ('A1', 'Alpha', 3, 12.5, '2003-05-01', NULL, 1.5);
INSERT INTO cd VALUES ('B2', 'Beta', 0, NULL, NULL, NULL, NULL);
INSERT INTO cd VALUES ('C3', '同名', 70000, 0.1, '2003-05-02', '2003-05-02 10:20:30', NULL);
)";

class SqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("host-sql-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        win32::Registry::instance().open(dir_ / "registry.ini");
        db_ = dir_ / "moravine.db";
        makeDatabase(db_, "dovre", "tulmobark");
        registerDsn("MORAVINE", db_);
    }
    void TearDown() override {
        tx_.reset();
        fs::remove_all(dir_);
    }

    // The database with its login row; a few rounds keep the tests quick.
    static void makeDatabase(const fs::path& file, const std::string& uid, const std::string& password,
                             const char* schema = kSchema) {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, schema, nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
        sqlite3_exec(db,
                     "CREATE TABLE sys_login (uid TEXT NOT NULL, salt TEXT NOT NULL, hash TEXT NOT NULL,"
                     " iterations INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr);
        LoginRow row = makeLoginRow(String(uid), String(password), 50);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO sys_login VALUES (?, ?, ?, ?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, row.uid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, row.salt.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, row.hash.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, static_cast<int>(row.iterations));
        ASSERT_EQ(SQLITE_DONE, sqlite3_step(st));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    static std::string windowsPath(const fs::path& p) {
        std::string w = "Z:" + p.string();
        for (auto& c : w)
            if (c == '/') c = '\\';
        return w;
    }

    static void registerDsn(const std::string& dsn, const fs::path& file,
                            const std::string& root = "HKEY_CURRENT_USER") {
        const std::string base = root + "\\Software\\ODBC\\ODBC.INI\\";
        ASSERT_EQ(1, win32::RegistrySet(String(base + "ODBC Data Sources"), String(dsn), "Sybase SQL Anywhere 5.0"));
        ASSERT_EQ(1, win32::RegistrySet(String(base + dsn), "DataBaseFile", String(windowsPath(file))));
    }

    static String connectString(const std::string& pwd, const std::string& dsn = "MORAVINE",
                                const std::string& uid = "dovre") {
        return dbparmConnectString(String("DSN=" + dsn + ";UID=" + uid + ";PWD=") + quoteConnectValue(String(pwd)));
    }

    Transaction& connected(bool autoCommit = false) {
        tx_ = std::make_shared<Transaction>();
        tx_->DBMS = "ODBC";
        tx_->Database = "MORAVINE";
        tx_->AutoCommit = autoCommit;
        tx_->DBParm = connectString("tulmobark");
        EXPECT_EQ(0, tx_->connect()) << tx_->SQLErrText.toUtf8();
        return *tx_;
    }

    // What another program sees: the committed state of the file.
    std::string committed(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        std::string r = "<error>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                r = sqlite3_column_type(st, 0) == SQLITE_NULL
                        ? "<null>"
                        : reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            else if (rc == SQLITE_DONE)
                r = "<none>";
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r;
    }

    fs::path dir_, db_;
    std::shared_ptr<Transaction> tx_;
};

}  // namespace host::sql::testing
