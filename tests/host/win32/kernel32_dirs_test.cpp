#include "host/win32/kernel32_dirs.h"

#include <gtest/gtest.h>

#include "host/core/external.h"
#include "win32_fixture.h"

namespace host::win32 {
namespace {
namespace fs = std::filesystem;

class Kernel32DirsTest : public testing::Win32Fixture {
protected:
    void SetUp() override {
        Win32Fixture::SetUp();
        setDriveFolder('C', root_ / "c");
        fs::create_directories(root_ / "c/rent");
        fs::current_path(root_ / "c/rent");
    }
    void TearDown() override {
        setProgramFile({});
        Win32Fixture::TearDown();
    }
    // Calls through an external declaration as the classes do; the buffer is `buffer` blanks.
    static std::pair<uint32_t, std::string> call(const char* entry, std::vector<ParamDef> params, Args args) {
        ExternalDecl d{entry, "kernel32.dll", entry, std::move(params), Type::ULong};
        uint32_t r = callExternal(d, args).toULong();
        for (auto& a : args)
            if (a.type() == Type::String) return {r, a.isNull() ? "<null>" : a.toString().toUtf8()};
        return {r, ""};
    }
    static Value blanks(int n) { return Value(String(std::string(n, ' '))); }
};

const ParamDef kULong{Type::ULong, false}, kBuffer{Type::String, true};

TEST_F(Kernel32DirsTest, BuffersFollowTheOriginalConventions) {
    setProgramFile(root_ / "c/rent/discrent");
    const std::string tooSmall(4, ' ');
    const struct {
        const char* entry;
        bool bufferFirst;
        uint32_t size;
        Value buffer;
        uint32_t result;
        std::string text;
    } cases[] = {
        {"GetCurrentDirectoryA", false, 256, blanks(256), 7, "C:\\rent"},
        {"GetCurrentDirectoryA", false, 7, blanks(4), 8, tooSmall},  // no room for the NUL: the size needed
        {"GetCurrentDirectoryA", false, 256, Value::null(Type::String), 8, "<null>"},
        {"GetWindowsDirectoryA", true, 255, blanks(255), 10, "C:\\WINDOWS"},
        {"GetWindowsDirectoryA", true, 3, blanks(4), 11, tooSmall},
        {"GetModuleFileNameA", false, 255, blanks(255), 16, "C:\\rent\\discrent"},
        {"GetModuleFileNameA", false, 5, blanks(255), 5, "C:\\r"},  // cut to the buffer
        {"GetModuleFileNameA", false, 0, blanks(4), 0, tooSmall},
    };
    for (const auto& c : cases) {
        std::pair<uint32_t, std::string> got;
        if (std::string(c.entry) == "GetModuleFileNameA")
            got = call(c.entry, {kULong, kBuffer, kULong}, {Value(uint32_t{0x400000}), c.buffer, Value(c.size)});
        else if (c.bufferFirst)
            got = call(c.entry, {kBuffer, {Type::UInt, false}}, {c.buffer, Value(c.size)});
        else
            got = call(c.entry, {kULong, kBuffer}, {Value(c.size), c.buffer});
        EXPECT_EQ(c.result, got.first) << c.entry << " " << c.size;
        EXPECT_EQ(c.text, got.second) << c.entry << " " << c.size;
    }
    EXPECT_TRUE(fs::is_directory(root_ / "c/WINDOWS"));
}

TEST_F(Kernel32DirsTest, TheProgramIsThisProcessByDefault) {
    EXPECT_EQ("test_host_win32", programFile().filename());
    Value buffer = blanks(255);
    uint32_t n = GetModuleFileNameA(0, buffer, 255);
    std::string text = buffer.toString().bytes().substr(0, n);
    EXPECT_EQ(toWindowsPath(programFile()).bytes(), text);
    EXPECT_EQ(programFile(), toNativePath(String::fromBytes(text)));
}

}  // namespace
}  // namespace host::win32
