#include "host/core/builtins_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/core/paths.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

class FileBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("host_file_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        setPathResolver({});
        fs::remove_all(dir_);
    }
    String name(const std::string& leaf) const { return String((dir_ / leaf).string()); }
    void put(const std::string& leaf, const std::string& bytes) const {
        std::ofstream(dir_ / leaf, std::ios::binary) << bytes;
    }
    std::string get(const std::string& leaf) const {
        std::ifstream in(dir_ / leaf, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

// The child half of the cross-process lock test: opens the file named in
// the environment and exits 0 when the answer is the expected one.
int runChild(const std::string& file, FileAccess access, FileLock lock, bool expectGranted) {
    std::fflush(stdout);  // else the child flushes our buffered output a second time
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        ::setenv("HOST_LOCK_FILE", file.c_str(), 1);
        ::setenv("HOST_LOCK_ACCESS", access == FileAccess::Read ? "r" : "w", 1);
        ::setenv("HOST_LOCK_MODE", std::to_string(static_cast<int>(lock)).c_str(), 1);
        ::setenv("HOST_LOCK_EXPECT", expectGranted ? "1" : "0", 1);
        ::execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=FileLockChild.DISABLED_Open",
                "--gtest_also_run_disabled_tests", "--gtest_brief=1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(FileLockChild, DISABLED_Open) {
    const char* file = std::getenv("HOST_LOCK_FILE");
    if (!file) GTEST_SKIP();
    FileAccess access = std::string(std::getenv("HOST_LOCK_ACCESS")) == "r" ? FileAccess::Read : FileAccess::Write;
    auto lock = static_cast<FileLock>(std::atoi(std::getenv("HOST_LOCK_MODE")));
    bool expect = std::string(std::getenv("HOST_LOCK_EXPECT")) == "1";
    int h = FileOpen(String(file), FileMode::StreamMode, access, lock);
    EXPECT_EQ(h > 0, expect);
    if (h > 0) FileClose(h);
}

TEST_F(FileBuiltins, LocksHoldWithinTheProcessAndAcrossProcesses) {
    put("locked.txt", "contents");
    using A = FileAccess;
    using L = FileLock;
    struct Case {
        A firstAccess;
        L firstLock;
        A secondAccess;
        L secondLock;
        bool granted;
    } cases[] = {
        {A::Read, L::LockReadWrite, A::Read, L::Shared, false},
        {A::Read, L::LockReadWrite, A::Read, L::LockReadWrite, false},
        {A::Write, L::LockWrite, A::Read, L::Shared, true},
        {A::Write, L::LockWrite, A::Write, L::Shared, false},
        {A::Read, L::LockRead, A::Write, L::Shared, true},
        {A::Read, L::LockRead, A::Read, L::Shared, false},
        {A::Read, L::Shared, A::Read, L::Shared, true},
        {A::Read, L::Shared, A::Write, L::Shared, true},
        // The second denies what the first already does.
        {A::Read, L::Shared, A::Read, L::LockRead, false},
        {A::Write, L::Shared, A::Read, L::LockWrite, false},
    };
    int i = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(i++);
        int first = FileOpen(name("locked.txt"), FileMode::StreamMode, c.firstAccess, c.firstLock);
        ASSERT_GT(first, 0);
        int second = FileOpen(name("locked.txt"), FileMode::StreamMode, c.secondAccess, c.secondLock);
        EXPECT_EQ(second > 0, c.granted);
        if (second > 0) FileClose(second);
        EXPECT_EQ(runChild((dir_ / "locked.txt").string(), c.secondAccess, c.secondLock, c.granted), 0);
        EXPECT_EQ(FileClose(first), 1);
    }
    // Once closed the file is free again, and a refused open for replacing emptied nothing.
    int h = FileOpen(name("locked.txt"));
    ASSERT_GT(h, 0);
    EXPECT_EQ(FileOpen(name("locked.txt"), FileMode::StreamMode, A::Write, L::LockReadWrite, WriteMode::Replace), -1);
    EXPECT_EQ(runChild((dir_ / "locked.txt").string(), A::Write, L::LockReadWrite, false), 0);
    FileClose(h);
    EXPECT_EQ(get("locked.txt"), "contents");
    EXPECT_EQ(runChild((dir_ / "locked.txt").string(), A::Read, L::LockReadWrite, true), 0);
}

TEST_F(FileBuiltins, StreamReadsAndWritesMoveAtMost32765Bytes) {
    put("big.bin", std::string(32766, 'x'));
    EXPECT_EQ(FileLength(name("big.bin")), 32766);
    int h = FileOpen(name("big.bin"), FileMode::StreamMode);
    ASSERT_GT(h, 0);
    Blob b;
    EXPECT_EQ(FileRead(h, b), 32765);
    EXPECT_EQ(b.bytes.size(), 32765u);
    String s;
    EXPECT_EQ(FileRead(h, s), 1);
    EXPECT_EQ(FileRead(h, s), kFileEnd);
    EXPECT_EQ(FileWrite(h, s), -1);  // opened for reading
    FileClose(h);

    h = FileOpen(name("out.bin"), FileMode::StreamMode, FileAccess::Write, FileLock::LockWrite, WriteMode::Replace);
    ASSERT_GT(h, 0);
    EXPECT_EQ(FileWrite(h, Blob{std::string(40000, 'y')}), 32765);
    EXPECT_EQ(FileWrite(h, String("租碟")), 4);
    EXPECT_EQ(FileRead(h, s), -1);  // opened for writing
    FileClose(h);
    EXPECT_EQ(FileLength(name("out.bin")), 32769);
    // Append adds at the end; Replace starts afresh.
    h = FileOpen(name("out.bin"), FileMode::StreamMode, FileAccess::Write, FileLock::LockWrite, WriteMode::Append);
    FileWrite(h, String("z"));
    FileClose(h);
    EXPECT_EQ(FileLength(name("out.bin")), 32770);
    h = FileOpen(name("out.bin"), FileMode::StreamMode, FileAccess::Write, FileLock::LockWrite, WriteMode::Replace);
    FileClose(h);
    EXPECT_EQ(FileLength(name("out.bin")), 0);
}

TEST_F(FileBuiltins, LineMode) {
    std::string longLine(40000, 'x');
    put("lines.txt", "a\r\nb\n\nc\r" + longLine + "\r\n" + String("出租").bytes());
    int h = FileOpen(name("lines.txt"));
    ASSERT_GT(h, 0);
    String s;
    struct Step {
        int result;
        std::string text;
    } steps[] = {{1, "a"},
                 {1, "b"},
                 {0, ""},
                 {1, "c"},
                 {32765, longLine.substr(0, 32765)},
                 {7235, longLine.substr(0, 7235)},
                 {4, "出租"},
                 {kFileEnd, "出租"}};
    for (auto& step : steps) {
        EXPECT_EQ(FileRead(h, s), step.result);
        EXPECT_EQ(s.toUtf8(), step.text);
    }
    Blob b;
    EXPECT_EQ(FileRead(h, b), -1);  // a blob takes stream mode only
    FileClose(h);

    h = FileOpen(name("written.txt"), FileMode::LineMode, FileAccess::Write);
    EXPECT_EQ(FileWrite(h, String("第一行")), 6);
    EXPECT_EQ(FileWrite(h, String("")), 0);
    FileClose(h);
    EXPECT_EQ(String::fromBytes(get("written.txt")).toUtf8(), "第一行\r\n\r\n");
}

TEST_F(FileBuiltins, OpenFailuresExistenceAndDelete) {
    EXPECT_EQ(FileOpen(name("missing.txt")), -1);
    EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
    EXPECT_EQ(FileOpen(name("no/such/folder.txt"), FileMode::LineMode, FileAccess::Write), -1);
    EXPECT_EQ(FileOpen(String(dir_.string())), -1);  // a folder
    EXPECT_EQ(FileOpen(String("")), -1);
    EXPECT_EQ(FileClose(999), -1);
    EXPECT_EQ(FileRead(999, *std::make_unique<String>()), -1);
    EXPECT_EQ(FileLength(name("missing.txt")), -1);
    EXPECT_EQ(FileLength(String(dir_.string())), -1);
    EXPECT_FALSE(FileExists(String(dir_.string())));

    // A Chinese name reaches the file system as UTF-8.
    int h = FileOpen(name("租碟.txt"), FileMode::StreamMode, FileAccess::Write);
    ASSERT_GT(h, 0);
    EXPECT_TRUE(fs::exists(dir_ / "租碟.txt"));
    EXPECT_TRUE(FileExists(name("租碟.txt")));
    EXPECT_FALSE(FileDelete(name("租碟.txt")));  // still open
    FileClose(h);
    EXPECT_TRUE(FileDelete(name("租碟.txt")));
    EXPECT_FALSE(FileExists(name("租碟.txt")));
    EXPECT_FALSE(FileDelete(name("租碟.txt")));
}

TEST_F(FileBuiltins, EveryNameGoesThroughTheResolver) {
    EXPECT_EQ(defaultResolvePath(String("a\\b\\租.ini")), fs::path("a/b/租.ini"));
    put("user.ini", "[number]");
    setPathResolver([this](const String& n) { return dir_ / ("user" + n.toUtf8().substr(n.toUtf8().size() - 4)); });
    EXPECT_TRUE(FileExists(String("C:\\WHATEVER\\USER.ini")));
    EXPECT_EQ(FileLength(String("x.ini")), 8);
    int h = FileOpen(String("Z:\\user.ini"));
    ASSERT_GT(h, 0);
    String s;
    EXPECT_EQ(FileRead(h, s), 8);
    FileClose(h);
    setPathResolver({});
    EXPECT_FALSE(FileExists(String("C:\\WHATEVER\\USER.ini")));
}
