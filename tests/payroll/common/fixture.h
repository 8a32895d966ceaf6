#pragma once
// A scratch folder, a C: drive of its own and recorded message boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/ui/messagebox.h"
#include "host/win32/drives.h"

namespace paydesk::testing {
namespace fs = std::filesystem;

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("paydesk-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "c");
        host::win32::DriveTable::instance().reset();
        host::win32::Drive c;
        c.letter = 'C';
        c.root = dir_ / "c";
        c.serial = 0x1234ABCD;
        host::win32::DriveTable::instance().set(c);
        boxes_ = std::make_shared<host::ui::ScriptedDialogs>();
        host::ui::setDialogProvider(boxes_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
        host::win32::DriveTable::instance().reset();
    }

    // The Windows spelling of a native path (on Z:, or C: under dir_/c).
    static host::String win(const fs::path& p) { return host::win32::windowsPath(p); }
    static void put(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs a command and returns what it printed; `ok` tells whether it succeeded.
    static std::string run(const std::string& cmd, bool* ok = nullptr) {
        std::string out;
        FILE* f = ::popen(cmd.c_str(), "r");
        if (!f) return out;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        int rc = ::pclose(f);
        if (ok) *ok = rc == 0;
        return out;
    }
    static std::string hex(const std::string& bytes) {
        static const char* d = "0123456789abcdef";
        std::string h;
        for (unsigned char c : bytes) h += {d[c >> 4], d[c & 15]};
        return h.empty() ? "-" : h;
    }

    fs::path dir_;
    std::shared_ptr<host::ui::ScriptedDialogs> boxes_;
};

}  // namespace paydesk::testing
