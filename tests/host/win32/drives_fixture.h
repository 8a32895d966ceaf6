#pragma once
// A drive table of three drives for the drive and kernel32 tests: C: fixed
// with a volume name and serial, D: a CD-ROM without a disc, F: remote.
#include "host/core/external.h"
#include "host/win32/drives.h"
#include "win32_fixture.h"

namespace host::win32::testing {
namespace fs = std::filesystem;

class DrivesTest : public Win32Fixture {
protected:
    void SetUp() override {
        Win32Fixture::SetUp();
        fs::create_directories(root_ / "c");
        fs::create_directories(root_ / "net");
        writeFile(root_ / "drives.ini", "[C]\ntype=fixed\nroot=" + (root_ / "c").string() +
                                            "\nvolume=PAYROLL\nserial=1A2B3C4D\n"
                                            "[d]\ntype=cdrom\nroot=\n"
                                            "[F]\ntype=remote\nroot=" +
                                            (root_ / "net").string() + "\nvolume=共享\nfilesystem=NFS\n");
        ASSERT_TRUE(DriveTable::instance().load(root_ / "drives.ini"));
    }
    // An entry of the registry, called as a declaration of the classes calls it.
    static Value call(const char* library, const char* entry, Args& args) {
        const ExternalEntry* fn = ExternalRegistry::instance().find(library, entry);
        EXPECT_NE(nullptr, fn) << entry;
        return fn ? (*fn)(args) : Value();
    }
    static Value call(const char* entry, Args args = {}) { return call("kernel32", entry, args); }
};

}  // namespace host::win32::testing
