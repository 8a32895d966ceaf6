#include "payroll/common/nvo_public_function.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include "fixture.h"
#include "host/core/builtins_file.h"
#include "host/core/environment.h"
#include "host/ui/window.h"
#include "host/win32/advapi32.h"
#include "host/win32/fileattributes.h"
#include "host/win32/kernel32_dirs.h"
#include "host/win32/mhand.h"

namespace paydesk::testing {
namespace {
using host::String;
using host::Value;
namespace w32 = host::win32;

Value S(const char* utf8) {
    return Value(String(utf8));
}
Value B(const std::string& gbk) {
    return Value(String::fromBytes(gbk));
}
Value L(int32_t n) {
    return Value(n);
}
const Value kNull = Value::null(host::Type::String);

// A child process that holds a file open with the runtime's default lock
// until the parent lets it go.
class Holder {
public:
    explicit Holder(const String& name) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            int f = host::FileOpen(name);
            char c = f > 0 ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        held_ = c == 'y';
    }
    ~Holder() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

class PublicFunction : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        for (char l : {'D', 'E'}) {
            w32::Drive d;
            d.letter = l;
            d.root = dir_ / std::string(1, l);
            fs::create_directories(d.root);
            w32::DriveTable::instance().set(d);
        }
    }
    void TearDown() override {
        w32::setProgramFile({});
        w32::setLogonName(std::nullopt);
        Scratch::TearDown();
    }
    // A file on one of the test's drives: "D:\A\X.TXT" is dir_/D/A/X.TXT.
    fs::path native(const std::string& win) {
        std::string rest = win.substr(3);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        return dir_ / std::string(1, static_cast<char>(std::toupper(win[0]))) / rest;
    }
    fs::path file(const std::string& win, const std::string& content = "x") {
        put(native(win), content);
        return native(win);
    }
    bool yes(const Value& v) { return v.toBoolean(); }
    std::string str(const Value& v) { return v.isNull() ? "<null>" : v.toString().toUtf8(); }
    nvo_public_function f;
};

TEST_F(PublicFunction, RightPos) {
    const std::string trail = String("乗").bytes();  // 0x81 0x5C: its trail byte looks like "\"
    struct Case {
        Value s1, s2, start, over;
        int32_t want;
    } cases[] = {
        {S("D:\\A\\B.TXT"), S("\\"), L(0), Value(false), 5},
        {S("D:\\A\\B.TXT"), S("\\"), L(-1), Value(false), 0},
        {S("ab"), S("abc"), L(0), Value(false), 0},
        {S("abcabc"), S("bc"), L(5), Value(false), 2},
        {S("abcabc"), S("bc"), L(5), Value(true), 5},
        {S("aaaa"), S("aa"), L(0), Value(false), 3},
        {S("abc"), S("c"), L(99), kNull, 3},
        {S("abc"), S(""), L(0), Value(false), 0},
        {kNull, S("a"), L(0), Value(false), 0},
        {S("a"), S("a"), Value::null(host::Type::Long), Value(false), 0},
        // Byte positions of Chinese text; a trail byte is never a hit.
        {S("工资\\表\\gzb.dbf"), S("\\"), L(0), Value(false), 8},
        {B("C:\\" + trail), S("\\"), L(0), Value(false), 3},
        {S("工资工资"), S("资"), L(0), Value(false), 7},
        {S("工资工资"), S("资"), L(6), Value(false), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, f.uf_string_rightpos(c.s1, c.s2, c.start, c.over).toLong()) << str(c.s1) << " " << str(c.s2);
}

TEST_F(PublicFunction, ReplaceAll) {
    const std::string trail = String("乗").bytes();
    struct Case {
        Value s1, s2, s3;
        Value want;
    } cases[] = {
        {S("a-b-c"), S("-"), S("--"), S("a--b--c")},
        {S("aaa"), S("aa"), S("b"), S("ba")},
        {S("AbA"), S("a"), S("x"), S("AbA")},
        {S("a-b-c"), S("-"), S(""), S("abc")},
        {S("select * from gzb"), S("gzb"), S("p200203gzb"), S("select * from p200203gzb")},
        {S("工资工资"), S("资"), S("钱"), S("工钱工钱")},
        {B(trail + "\\"), S("\\"), S("/"), B(trail + "/")},
        {kNull, S("a"), S("b"), kNull},
        {S("abc"), kNull, S("b"), S("abc")},
        {S("abc"), S("b"), kNull, kNull},
        {S("abc"), S("x"), kNull, S("abc")},
    };
    for (const auto& c : cases) {
        Value got = f.uf_string_replaceall(c.s1, c.s2, c.s3);
        EXPECT_EQ(c.want.isNull(), got.isNull()) << str(c.s1);
        if (!c.want.isNull()) {
            EXPECT_EQ(c.want.toString(), got.toString()) << str(c.s1);
        }
    }
}

TEST_F(PublicFunction, AttributesAreKeptAndRead) {
    const fs::path plain = file("D:\\plain.txt"), rh = file("D:\\rh.txt"), none = file("D:\\none.txt");
    fs::create_directories(native("D:\\dir"));
    fs::create_directories(native("D:\\arch"));
    EXPECT_EQ("A", str(f.uf_file_getattributes(S("D:\\plain.txt"))));  // a new file has the archive bit
    EXPECT_TRUE(yes(f.uf_file_setattributes(S("d:\\RH.TXT"), S("r+h+a-"))));
    EXPECT_TRUE(yes(f.uf_file_setattributes(S("D:\\none.txt"), S("a-"))));
    EXPECT_TRUE(yes(f.uf_file_setattributes(S("D:\\arch"), S("A+"))));
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {
        {"D:\\rh.txt", "RH"}, {"D:\\dir", "D"}, {"D:\\arch", "DA"}, {"D:\\none.txt", ""}, {"D:\\missing", "<null>"}};
    for (const auto& c : cases) EXPECT_EQ(c.want, str(f.uf_file_getattributes(S(c.name)))) << c.name;

    // Codes anywhere in the text, in a fixed order: R- after R+ wins.
    EXPECT_TRUE(yes(f.uf_file_setattributes(S("D:\\rh.txt"), S("x R+R- h-;s+"))));
    EXPECT_EQ("S", str(f.uf_file_getattributes(S("D:\\rh.txt"))));
    EXPECT_FALSE(yes(f.uf_file_setattributes(S("D:\\missing"), S("R+"))));
    // Another object (another process would do the same) reads what was stored.
    nvo_public_function other;
    EXPECT_EQ("DA", str(other.uf_file_getattributes(S("D:\\ARCH"))));
    // A name deleted and made again outside the host starts afresh.
    ASSERT_TRUE(yes(f.uf_file_setattributes(S("D:\\plain.txt"), S("H+"))));
    fs::remove(plain);
    put(plain, "again");
    EXPECT_EQ("A", str(f.uf_file_getattributes(S("D:\\plain.txt"))));
    EXPECT_TRUE(yes(f.uf_directory_isavailable(S("D:\\dir"))));
    EXPECT_FALSE(yes(f.uf_directory_isavailable(S("D:\\plain.txt"))));
    EXPECT_FALSE(yes(f.uf_directory_isavailable(S("D:\\missing"))));
    (void)plain, (void)rh, (void)none;
}

TEST_F(PublicFunction, ReadOnlyFilesAreRefused) {
    const fs::path ro = file("D:\\ro.txt", "keep");
    ASSERT_TRUE(yes(f.uf_file_setattributes(S("D:\\ro.txt"), S("R+"))));
    // Neither the runtime's file functions nor the kernel32 stand-ins write or delete it.
    EXPECT_EQ(-1, host::FileOpen("D:\\ro.txt", host::FileMode::StreamMode, host::FileAccess::Write));
    EXPECT_FALSE(host::FileDelete("D:\\ro.txt"));
    EXPECT_FALSE(yes(f.uf_file_delete(S("D:\\ro.txt"), Value(true))));
    file("D:\\src.txt", "new");
    host::Args copy{S("D:\\src.txt"), S("D:\\ro.txt"), Value(false)};
    EXPECT_FALSE(f.external("copyfilea", copy).toBoolean());
    EXPECT_EQ("keep", get(ro));
    // Outside security mode the attribute is cleared first.
    EXPECT_TRUE(yes(f.uf_file_delete(S("D:\\ro.txt"), Value(false))));
    EXPECT_FALSE(fs::exists(ro));
}

TEST_F(PublicFunction, AvailabilityAndLocksAcrossProcesses) {
    file("D:\\data.txt");
    fs::create_directories(native("D:\\folder"));
    EXPECT_TRUE(yes(f.uf_file_isavailable(S("D:\\data.txt"))));
    EXPECT_FALSE(yes(f.uf_file_isavailable(S("data.txt"))));
    EXPECT_FALSE(yes(f.uf_file_isavailable(S("D:\\folder"))));
    EXPECT_FALSE(yes(f.uf_file_isavailable(S("D:\\missing.txt"))));
    {
        Holder other("D:\\data.txt");
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(yes(f.uf_file_isavailable(S("D:\\data.txt"))));
        EXPECT_FALSE(yes(f.uf_file_copy(S("D:\\data.txt"), S("D:\\copy.txt"), Value(true))));
        EXPECT_FALSE(host::FileDelete("D:\\data.txt"));
        file("D:\\other.txt");
        // Nor is a file another process holds replaced by a move.
        EXPECT_FALSE(yes(f.uf_file_move(S("D:\\other.txt"), S("D:\\data.txt"), Value(false))));
        EXPECT_TRUE(fs::exists(native("D:\\other.txt")));
    }
    EXPECT_TRUE(yes(f.uf_file_isavailable(S("D:\\data.txt"))));
}

TEST_F(PublicFunction, Copy) {
    file("D:\\A\\X.TXT", "source");
    file("D:\\A\\T.TXT", "target");
    EXPECT_FALSE(yes(f.uf_file_copy(S("D:\\A\\X.TXT"), S("D:\\A\\T.TXT"), Value(true))));
    EXPECT_EQ("target", get(native("D:\\A\\T.TXT")));
    ASSERT_TRUE(yes(f.uf_file_setattributes(S("D:\\A\\T.TXT"), S("R+"))));
    EXPECT_TRUE(yes(f.uf_file_copy(S("D:\\A\\X.TXT"), S("D:\\A\\T.TXT"), Value(false))));
    EXPECT_EQ("source", get(native("D:\\A\\T.TXT")));
    EXPECT_TRUE(yes(f.uf_file_copy(S("D:\\A\\X.TXT"), S("E:\\NEW.TXT"), Value(true))));
    EXPECT_EQ("source", get(native("E:\\NEW.TXT")));
    EXPECT_FALSE(yes(f.uf_file_copy(S("D:\\A\\NONE.TXT"), S("E:\\N2.TXT"), Value(false))));
}

TEST_F(PublicFunction, MoveCompletesTheTarget) {
    fs::create_directories(native("D:\\B"));
    fs::create_directories(native("E:\\DIR"));
    struct Case {
        const char* to;
        const char* arrives;  // empty: refused
    } cases[] = {{"Y.TXT", "D:\\A\\Y.TXT"},
                 {"\\B\\Y.TXT", "D:\\B\\Y.TXT"},
                 {"E:\\DIR", "E:\\DIR\\X.TXT"},
                 {"E:\\DIR\\", "E:\\DIR\\X.TXT"},
                 {"d:\\a\\x.txt", ""}};
    for (const auto& c : cases) {
        const fs::path src = file("D:\\A\\X.TXT", "moving");
        const bool ok = yes(f.uf_file_move(S("D:\\A\\X.TXT"), S(c.to), Value(true)));
        EXPECT_EQ(*c.arrives != 0, ok) << c.to;
        if (*c.arrives) {
            EXPECT_EQ("moving", get(native(c.arrives))) << c.to;
            EXPECT_FALSE(fs::exists(src)) << c.to;
            fs::remove(native(c.arrives));
        } else {
            EXPECT_EQ("moving", get(src));
        }
    }
}

TEST_F(PublicFunction, MoveOntoAnExistingFile) {
    file("D:\\A\\X.TXT", "new");
    const fs::path target = file("D:\\A\\Y.TXT", "old");
    EXPECT_FALSE(yes(f.uf_file_move(S("D:\\A\\X.TXT"), S("D:\\A\\Y.TXT"), Value(true))));
    EXPECT_EQ("old", get(target));
    ASSERT_TRUE(yes(f.uf_file_setattributes(S("D:\\A\\Y.TXT"), S("R+"))));
    ASSERT_TRUE(yes(f.uf_file_setattributes(S("D:\\A\\X.TXT"), S("R+"))));
    EXPECT_TRUE(yes(f.uf_file_move(S("D:\\A\\X.TXT"), S("D:\\A\\Y.TXT"), Value(false))));
    EXPECT_EQ("new", get(target));
    EXPECT_FALSE(fs::exists(native("D:\\A\\X.TXT")));
    EXPECT_EQ("A", str(f.uf_file_getattributes(S("D:\\A\\Y.TXT"))));  // arrives without read-only
}

TEST_F(PublicFunction, Rename) {
    struct Case {
        const char* to;
        const char* arrives;
    } cases[] = {{"Y.TXT", "D:\\A\\Y.TXT"},
                 {"d:\\a\\Z.TXT", "D:\\A\\Z.TXT"},
                 {"D:\\B\\Y.TXT", ""},
                 {"EXISTS.TXT", ""},
                 {"SUB", ""}};
    file("D:\\A\\EXISTS.TXT");
    fs::create_directories(native("D:\\A\\SUB"));
    for (const auto& c : cases) {
        const fs::path src = file("D:\\A\\X.TXT", "r");
        EXPECT_EQ(*c.arrives != 0, yes(f.uf_file_rename(S("D:\\A\\X.TXT"), S(c.to)))) << c.to;
        if (*c.arrives) {
            EXPECT_TRUE(fs::exists(native(c.arrives))) << c.to;
            fs::remove(native(c.arrives));
        } else {
            EXPECT_TRUE(fs::exists(src)) << c.to;
        }
    }
}

TEST_F(PublicFunction, FoldersAndProgramLocation) {
    EXPECT_TRUE(yes(f.uf_directory_create(S("D:\\NEW"))));
    EXPECT_FALSE(yes(f.uf_directory_create(S("D:\\NEW"))));
    EXPECT_FALSE(yes(f.uf_directory_create(S("D:\\NO\\SUCH"))));
    file("D:\\NEW\\f.txt");
    EXPECT_FALSE(yes(f.uf_directory_remove(S("D:\\NEW"))));
    fs::remove(native("D:\\NEW\\f.txt"));
    EXPECT_TRUE(yes(f.uf_directory_remove(S("d:\\new"))));
    EXPECT_FALSE(fs::exists(native("D:\\NEW")));

    EXPECT_EQ(w32::windowsPath(fs::current_path()).toUtf8(), str(f.uf_directory_getcurrent()));
    const std::string temp = str(f.uf_directory_gettemp());
    EXPECT_EQ('\\', temp.back());
    EXPECT_EQ("C:\\WINDOWS", str(f.uf_directory_getwindows()));
    EXPECT_EQ("C:\\WINDOWS\\SYSTEM", str(f.uf_directory_getsystem()));

    w32::setProgramFile(native("D:\\PROG\\MAIN.EXE"));
    EXPECT_EQ("D:\\PROG\\", str(f.uf_application_getlocation()));
    EXPECT_EQ("MAIN.EXE", str(f.uf_application_getfilename()));
    w32::setProgramFile(native("D:\\工资\\乗.EXE"));
    EXPECT_EQ("D:\\工资\\", str(f.uf_application_getlocation()));
    EXPECT_EQ("乗.EXE", str(f.uf_application_getfilename()));
}

TEST_F(PublicFunction, Disks) {
    w32::Drive cd;
    cd.letter = 'F';
    cd.type = w32::DriveCdrom;
    w32::DriveTable::instance().set(cd);  // no disc in it
    w32::Drive g;
    g.letter = 'G';
    g.type = w32::DriveCdrom;
    g.root = dir_ / "G";
    g.volumeName = "PAYROLL";
    g.serial = 0x80000000u;
    g.fileSystem = "CDFS";
    fs::create_directories(g.root);
    w32::DriveTable::instance().set(g);

    struct Case {
        const char* root;
        const char* type;
    } cases[] = {{"D:\\DATA", "FIXED"}, {"e", "FIXED"},  {"F", "CDROM"},
                 {"g:", "CDROM"},       {"Q", "<null>"}, {"", "<null>"}};
    for (const auto& c : cases) EXPECT_EQ(c.type, str(f.uf_disk_gettype(S(c.root)))) << c.root;
    EXPECT_EQ("FG", str(f.uf_disk_getcdrom()));
    const std::string avail = str(f.uf_disk_getavailable());
    EXPECT_NE(std::string::npos, avail.find("CDEFG"));
    EXPECT_EQ('Z', avail.back());

    EXPECT_EQ("PAYROLL", str(f.uf_disk_getvolumename(S("G"))));
    EXPECT_EQ("2147483648", str(f.uf_disk_getserialnumber(S("G:\\"))));
    EXPECT_EQ("", str(f.uf_disk_getvolumename(S("D"))));
    EXPECT_EQ("<null>", str(f.uf_disk_getvolumename(S("F"))));  // no disc
    EXPECT_EQ("<null>", str(f.uf_disk_getserialnumber(S("Q"))));
    EXPECT_EQ(4294967295u, f.uf_disk_getfreespace(S("F")).toULong());
    EXPECT_EQ(4294967295u, f.uf_disk_getfreespace(S("Q")).toULong());
    EXPECT_NE(4294967295u, f.uf_disk_getfreespace(S("D")).toULong());
}

TEST_F(PublicFunction, DrivesFromTheSettingsFile) {
    fs::create_directories(dir_ / "cd");
    put(dir_ / "drives.ini", "; drives of the test\n[C]\nroot=" + (dir_ / "c").string() +
                                 "\n[R:]\ntype=CDROM ; a disc is in\nroot=" + (dir_ / "cd").string() +
                                 "\nvolume=ARCHIVE\nserial=00C0FFEE\nfilesystem=CDFS\n[S]\ntype=removable\n");
    ASSERT_TRUE(w32::DriveTable::instance().load(dir_ / "drives.ini"));
    EXPECT_EQ("C", str(f.uf_disk_getavailable()).substr(0, 1));
    EXPECT_EQ("R", str(f.uf_disk_getcdrom()));
    EXPECT_EQ("REMOVABLE", str(f.uf_disk_gettype(S("S"))));
    EXPECT_EQ("ARCHIVE", str(f.uf_disk_getvolumename(S("r"))));
    EXPECT_EQ(std::to_string(0x00C0FFEE), str(f.uf_disk_getserialnumber(S("R"))));
    EXPECT_EQ(4294967295u, f.uf_disk_getfreespace(S("S")).toULong());  // no medium
    put(dir_ / "cd" / "area.dat", "x");
    EXPECT_TRUE(host::FileExists("R:\\AREA.DAT"));
}

TEST_F(PublicFunction, LogonNamePaperAndFileTimes) {
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_TRUE(pw);
    EXPECT_EQ(pw->pw_name, str(f.uf_system_getlogonname()));
    w32::setLogonName(String(std::string(255, 'u')));
    EXPECT_EQ("<null>", str(f.uf_system_getlogonname()));  // does not fit with its NUL
    w32::setLogonName(String("出纳"));
    EXPECT_EQ("出纳", str(f.uf_system_getlogonname()));

    w32::resetDefaultPrinterPaper();
    EXPECT_TRUE(yes(f.uf_printer_setpapersize(Value(uint16_t{2100}), Value(uint16_t{2970}), Value(uint16_t{2}))));
    EXPECT_EQ((w32::PaperSize{2100, 2970, 2}), w32::defaultPrinterPaper());
    EXPECT_FALSE(yes(f.uf_printer_setpapersize(Value(uint16_t{0}), Value(uint16_t{2970}), Value(uint16_t{1}))));

    const fs::path p = file("D:\\t.txt");
    std::tm tm{};
    tm.tm_year = 2002 - 1900, tm.tm_mon = 2, tm.tm_mday = 4, tm.tm_hour = 5, tm.tm_min = 6, tm.tm_sec = 7;
    tm.tm_isdst = -1;
    const struct timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, p.c_str(), times, 0));
    Value dt = f.uf_file_getdatetime(S("D:\\t.txt"), Value(uint16_t{0}));
    ASSERT_FALSE(dt.isNull());
    EXPECT_EQ((host::DateTime{{2002, 3, 4}, {5, 6, 7, 0}}), dt.toDateTime());
    EXPECT_TRUE(f.uf_file_getdatetime(S("D:\\t.txt"), Value(uint16_t{7})).isNull());
    EXPECT_TRUE(f.uf_file_getdatetime(S("D:\\missing.txt"), Value(uint16_t{0})).isNull());
}

TEST_F(PublicFunction, WindowCentringAndAboutBox) {
    host::setScreenSize(1024, 192);  // 4681 by 768 layout units
    auto w = std::make_shared<host::ui::Window>();
    w->setProperty("Width", Value(int32_t{4692}));
    w->setProperty("Height", Value(int32_t{301}));
    f.uf_window_center(Value::object(w));
    EXPECT_EQ(233, w->y());
    EXPECT_EQ(-5, w->x());
    EXPECT_EQ(4692, w->width());
    host::setScreenSize(1024, 768);
    EXPECT_THROW(f.uf_window_center(Value()), host::RuntimeError);

    f.uf_about();
    ASSERT_EQ(1u, boxes_->boxes.size());
    EXPECT_EQ(String("版本信息"), boxes_->boxes[0].title);
    EXPECT_EQ(host::ui::Icon::Information, boxes_->boxes[0].icon);
}

TEST_F(PublicFunction, CalledByNameThroughTheRegistry) {
    auto o = host::ClassRegistry::instance().create("nvo_public_function");
    ASSERT_TRUE(o);
    w32::setProgramFile(native("D:\\PROG\\MAIN.EXE"));
    EXPECT_EQ(String("D:\\PROG\\"), o->call("uf_application_getlocation").toString());
    host::Args a{S("old gzb"), S("gzb"), S("p200203gzb")};
    EXPECT_EQ(String("old p200203gzb"), o->call("UF_STRING_REPLACEALL", a).toString());
    host::Args user{Value(String(std::string(255, ' '))), Value(uint32_t{255})};
    EXPECT_TRUE(o->call("getusernamea", user).toBoolean());
    EXPECT_FALSE(user[0].toString().empty());
}

}  // namespace
}  // namespace paydesk::testing
