#include "host/win32/user32.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include "host/core/external.h"
#include "host/core/names.h"
#include "host/core/runtime.h"
#include "host/win32/imm32.h"
#include "host/win32/statusbar.h"
#include "win32_fixture.h"

extern char** environ;

namespace host::win32 {
namespace {
namespace fs = std::filesystem;

const char* const kSecondCopy = "DISCRENT_WIN32_SECOND_COPY";
const ParamDef kULong{Type::ULong, false}, kLong{Type::Long, false}, kUInt{Type::UInt, false},
    kInteger{Type::Integer, false}, kString{Type::String, false};

Value callUser32(const char* entry, std::vector<ParamDef> params, Args& args, Type result = Type::Long) {
    ExternalDecl d{lowerName(entry), "user32", entry, std::move(params), result};
    return callExternal(d, args);
}

// The second copy: what the start-up does when it finds a copy running. The exit code says how far it got.
int secondCopy(const char* title) {
    Args find{Value(uint32_t{0}), Value(String(title))};
    int32_t h = callUser32("FindWindowA", {kULong, kString}, find).toLong();
    if (h <= 0) return 10;
    Args otherClass{Value(String("other class")), Value(String(title))};
    if (callUser32("FindWindowA", {kString, kString}, otherClass).toLong() != 0) return 11;
    Args none{Value(uint32_t{0}), Value(String("没有这个窗口"))};
    if (callUser32("FindWindowA", {kULong, kString}, none).toLong() != 0) return 12;
    Args top{Value(uint32_t(h))};
    if (callUser32("BringWindowToTop", {kULong}, top, Type::ULong).toULong() == 0) return 13;
    Args show{Value(uint32_t(h)), Value(int16_t{5})};
    if (callUser32("ShowWindow", {kULong, kInteger}, show, Type::ULong).toULong() == 0) return 14;
    return 0;
}

// The test program started again with kSecondCopy set plays the second copy, before any test runs.
const int secondCopyRole = [] {
    if (const char* title = std::getenv(kSecondCopy)) ::_exit(secondCopy(title));
    return 0;
}();

struct NoMessages : WindowProc {
    int32_t message(uint32_t, uint32_t, Value&) override { return 0; }
};

class User32Test : public testing::Win32Fixture {
protected:
    // One runtime folder for the suite: a process keeps the folder it first listened in.
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "win32-run-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(tmpl.data()));
        runtime_ = tmpl;
    }
    static void TearDownTestSuite() { fs::remove_all(runtime_); }
    void SetUp() override {
        Win32Fixture::SetUp();
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        EventQueue::instance().clear();
        InputMethod::instance().reset();
    }
    void TearDown() override {
        setActivationHook(nullptr);
        setKeyInputHook(nullptr);
        Win32Fixture::TearDown();
    }
    // Runs this program as the second copy; its exit code.
    static int runSecondCopy(const String& title) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kSecondCopy) + "=" + title.toUtf8());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        char* argv[] = {self.data(), nullptr};
        pid_t pid;
        if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    static fs::path runtime_;
};
fs::path User32Test::runtime_;

TEST_F(User32Test, ASecondCopyFindsTheFirstsMainWindowAndBringsItToTheTop) {
    std::vector<ActivationRequest> requests;
    setActivationHook([&](const ActivationRequest& r) { requests.push_back(r); });
    NoMessages mainWindow, other;
    HWND h = registerWindow(&mainWindow), o = registerWindow(&other);
    const String title = "Vessane音像出租管理系统";
    publishTopLevelWindow(o, "another window", "FNWND");
    publishTopLevelWindow(h, title, "FNWND");
    // This process finds its own window by title and class, in any case.
    EXPECT_EQ(int32_t(h), FindWindowA(Value(uint32_t{0}), Value(title)));
    EXPECT_EQ(int32_t(h), FindWindowA(Value(String("fnwnd")), Value(String("VESSANE音像出租管理系统"))));
    EXPECT_EQ(0, FindWindowA(Value::null(Type::String), Value(String("Vessane"))));

    ASSERT_EQ(0, runSecondCopy(title));
    // The requests wait for the user-interface thread, which the wake descriptor calls.
    pollfd p{activationWakeFd(), POLLIN, 0};
    EXPECT_EQ(1, ::poll(&p, 1, 0));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(2, dispatchActivationRequests());
    EXPECT_EQ((std::vector<ActivationRequest>{{h, ActivationRequest::BringToTop, 0}, {h, ActivationRequest::Show, 5}}),
              requests);
    EXPECT_EQ(0, ::poll(&p, 1, 0));

    // A withdrawn window is found no more.
    withdrawTopLevelWindow(h);
    EXPECT_EQ(10, runSecondCopy(title));
    withdrawTopLevelWindow(o);
    unregisterWindow(h);
    unregisterWindow(o);
}

TEST_F(User32Test, AnEntryOfADeadProcessIsIgnoredAndRemoved) {
    fs::path dir = runtime_ / "discrent-host/windows";
    fs::create_directories(dir);
    // No process listens for pid 999999999: the list is what a crash left.
    writeFile(dir / "999999999.list", "258 x x" + std::string("4c656674") + "\n");
    EXPECT_EQ(0, FindWindowA(Value(uint32_t{0}), Value(String("Left"))));
    EXPECT_FALSE(fs::exists(dir / "999999999.list"));
}

TEST_F(User32Test, LocalWindowsAndMessagesToModels) {
    std::vector<ActivationRequest> requests;
    setActivationHook([&](const ActivationRequest& r) { requests.push_back(r); });
    EXPECT_EQ(0u, BringWindowToTop(0x7FFFFFF0));  // no such window
    auto bar = createWindowOfClass("msctls_statusbar32");
    HWND h = registerWindow(bar.get());
    bar->setClientSize(640, 30);
    EXPECT_EQ(1u, ShowWindow(h, 5));
    EXPECT_EQ((std::vector<ActivationRequest>{{h, ActivationRequest::Show, 5}}), requests);

    // The status bar's three declarations of SendMessageA.
    const ParamDef head[] = {kLong, kUInt, kULong};
    auto decl = [&](ParamDef last) { return std::vector<ParamDef>{head[0], head[1], head[2], last}; };
    Args parts{Value(int32_t(h)), Value(uint16_t{1028}), Value(uint32_t{3}),
               Value::array(Type::Long, {Value(int32_t{300}), Value(int32_t{600}), Value(int32_t{-1})})};
    EXPECT_EQ(1, callUser32("SendMessageA", decl({Type::Array, true}), parts).toLong());
    Args set{Value(int32_t(h)), Value(uint16_t{1025}), Value(uint32_t{2}), Value(String("登录日期: 2003-01-31"))};
    EXPECT_EQ(1, callUser32("SendMessageA", decl({Type::String, true}), set).toLong());
    Args get{Value(int32_t(h)), Value(uint16_t{1026}), Value(uint32_t{2}), Value(String(std::string(255, ' ')))};
    EXPECT_EQ(20, callUser32("SendMessageA", decl({Type::String, true}), get).toLong());
    EXPECT_EQ("登录日期: 2003-01-31", get[3].toString().toUtf8());  // cut at the NUL
    Args rect{Value(int32_t(h)), Value(uint16_t{1034}), Value(uint32_t{2}),
              Value::structure("rect", {{"left", Value(int32_t{0})},
                                        {"top", Value(int32_t{0})},
                                        {"right", Value(int32_t{0})},
                                        {"bottom", Value(int32_t{0})}})};
    EXPECT_EQ(1, callUser32("SendMessageA", decl({Type::Structure, true}), rect).toLong());
    EXPECT_EQ(602, rect[3].field("left")->toLong());
    EXPECT_EQ(640, rect[3].field("right")->toLong());
    Value word(String(std::string(8, ' ')));
    EXPECT_EQ(20, Send(h, StatusBar::SB_GETTEXTLENGTH, 2, word));
    unregisterWindow(h);
}

TEST_F(User32Test, SyntheticKeysAreQueuedInput) {
    std::vector<std::string> seen;
    setKeyInputHook(
        [&](const KeyInput& k) { seen.push_back(std::to_string(k.virtualKey) + (k.keyUp ? " up" : " down")); });
    // Shift+Tab as the picture button synthesises it for the up arrow.
    const int keys[][3] = {{16, 0, 0}, {9, 0, 0}, {9, 0, 2}, {16, 0, 2}};
    for (const auto& k : keys) {
        Args a{Value(int16_t(k[0])), Value(int16_t(k[1])), Value(uint32_t(k[2])), Value(uint32_t{0})};
        ExternalDecl d{"keybd_event", "user32.dll", "keybd_event", {kInteger, kInteger, kULong, kULong}, Type::Any};
        callExternal(d, a);
    }
    EventQueue::instance().post([&] { seen.push_back("posted"); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(4u, EventQueue::instance().pendingInput());
    EventQueue::instance().runAll();
    EXPECT_EQ((std::vector<std::string>{"posted", "16 down", "9 down", "9 up", "16 up"}), seen);
}

TEST_F(User32Test, PointerAndInputMethod) {
    setCursorPosition(812, 590);
    Args pos{Value::structure("mousepos", {{"xpos", Value(int32_t{0})}, {"ypos", Value(int32_t{0})}})};
    EXPECT_TRUE(callUser32("GetCursorPos", {{Type::Structure, true}}, pos, Type::Boolean).toBoolean());
    EXPECT_EQ(812, pos[0].field("xpos")->toLong());
    EXPECT_EQ(590, pos[0].field("ypos")->toLong());

    // A field's getfocus switches the input method on, its losefocus off.
    auto layout = [] {
        Args a{Value(uint32_t{0})};
        return callUser32("GetKeyboardLayout", {kULong}, a, Type::ULong).toULong();
    };
    auto isIme = [](uint32_t hkl) {
        Args a{Value(hkl)};
        ExternalDecl d{"immisime", "IMM32.DLL", "ImmIsIME", {kULong}, Type::Boolean};
        return callExternal(d, a).toBoolean();
    };
    auto toggle = [](uint32_t hwnd) {
        Args a{Value(hwnd), Value(uint32_t{112})};
        ExternalDecl d{"immsimulatehotkey", "IMM32.dll", "ImmSimulateHotKey", {kULong, kULong}, Type::Boolean};
        return callExternal(d, a).toBoolean();
    };
    EXPECT_EQ(0x08040804u, layout());
    EXPECT_FALSE(isIme(layout()));
    EXPECT_TRUE(toggle(0x300));
    EXPECT_TRUE(InputMethod::instance().isOn());
    EXPECT_TRUE(isIme(layout()));
    EXPECT_TRUE(toggle(0x300));
    EXPECT_FALSE(isIme(layout()));
    // Without an input method nothing switches.
    InputMethod::instance().setAvailable(false);
    EXPECT_FALSE(toggle(0x302));
    EXPECT_FALSE(isIme(layout()));
    EXPECT_EQ((std::vector<InputMethod::HotKey>{{0x300, 112, true}, {0x300, 112, true}, {0x302, 112, false}}),
              InputMethod::instance().hotKeys());
}

}  // namespace
}  // namespace host::win32
