// What the payroll program's tests share: a fresh demo working folder made
// by the preparing script, the program started in it and signed in, Qt's
// application for the tests that show it on a screen, and the reading of
// files and of other programs' output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/testing/driver.h"
#include "host/ui/window.h"
#include "host/win32/kernel32_dirs.h"
#if __has_include(<QApplication>)
#include <QApplication>
#include <QImage>
#include <QRect>
#endif

namespace payroll_test {

// What a command prints on its standard output; `ok` tells whether it ran
// and ended well (exit status 0).
inline std::string runCommand(const std::string& cmd, bool* ok = nullptr) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (ok) *ok = false;
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int rc = ::pclose(p);
    if (ok) *ok = rc == 0;
    return out;
}

// The Python the readers of our files run under.
inline std::string python() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The bytes of a file ("" when it cannot be read).
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProgramTest : public ::testing::Test {
protected:
    // A fresh folder `name`-pid under the temporary folder, its own settings
    // folder, and the demo working folder in it with the database under
    // `password` (the password is set only while the script runs).
    void prepareFolder(const std::string& name, const char* password) {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("PAYROLL_PASSWORD", password, 1);
        work_ = dir_ / "work";
        const std::string cmd =
            "bash '" + std::string(PROJECT_SOURCE_DIR) + "/scripts/prepare-payroll.sh' '" + work_.string() + "' --demo";
        ASSERT_EQ(0, std::system(cmd.c_str()));
        ::unsetenv("PAYROLL_PASSWORD");
    }
    // Works in the folder as the program started there would.
    void enterFolder() {
        cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(work_);
        host::win32::setProgramFile(work_ / "payroll.exe");
    }
    // Starts the program and signs in; the frame, or nullptr.
    host::ui::Window* signIn(const char* user, const char* password) {
        driver_ = std::make_unique<host::testing::Driver>();
        EXPECT_TRUE(driver_->start("genapp"));
        if (!driver_->window("w_yh_login")) return nullptr;
        driver_->type(*driver_->control("w_yh_login.sle_user"), user);
        driver_->type(*driver_->control("w_yh_login.sle_password"), password);
        driver_->click(*driver_->control("w_yh_login.cb_ok"));
        return driver_->window("w_genapp_frame");
    }
    // Ends the program and takes the folder away again.
    void leaveFolder() {
        driver_.reset();
        host::win32::setProgramFile({});
        std::filesystem::current_path(cwd_);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_, work_, cwd_;
    std::unique_ptr<host::testing::Driver> driver_;
    host::ui::Window* frame_ = nullptr;
};

#if __has_include(<QApplication>)
// The one QApplication of the test program, on the offscreen platform
// unless one is chosen; an existing one is used as it is.
inline QApplication& qtApp() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    static int argc = 1;
    static char name[] = "test_apps_payroll";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* a = new QApplication(argc, argv);  // never destroyed: Qt's statics go first
    return *a;
}

// Pixels of `img` inside `r` darker than grey level `below`: text and lines.
inline int darkPixels(const QImage& img, const QRect& r, int below = 0x60) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= r.bottom() && y < img.height(); ++y)
        for (int x = std::max(0, r.left()); x <= r.right() && x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < below) ++n;
    return n;
}
#endif

}  // namespace payroll_test
