#pragma once
// The virtual drive table of the Windows stand-in: which drive letters
// exist, what kind of drive each one is, which folder of ours stands for its
// root, and its volume name, serial number and file system.
//
// By default C: is a fixed drive on a folder of ours (drive_c in the host's
// XDG data folder) and Z: is a fixed drive on the Linux root. The file
// drives.ini in the host's XDG config folder replaces that table:
//
//     [C]
//     type=fixed          ; removable, fixed, remote, cdrom or ramdisk
//     root=/srv/payroll   ; empty for a drive with no medium (a CD-ROM without a disc)
//     volume=PAYROLL
//     serial=1A2B3C4D     ; hexadecimal
//     filesystem=NTFS
//
// The same file also names the Windows paths' conversion: a path on drive X
// lies under X's root folder, and a native path is spelled with the drive
// whose root is its longest leading folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/core/string.h"

namespace host::win32 {

// GetDriveType codes.
enum DriveType : uint32_t {
    DriveUnknown = 0,
    DriveNoRootDir = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdrom = 5,
    DriveRamdisk = 6,
};

struct Drive {
    char letter = 'C';  // upper case
    uint32_t type = DriveFixed;
    std::filesystem::path root;  // empty: no medium in the drive
    String volumeName;
    uint32_t serial = 0;
    String fileSystem = "NTFS";
};

class DriveTable {
public:
    static DriveTable& instance();
    // Back to the built-in table, then drives.ini of the config folder when there is one.
    void reset();
    // Replaces the table with the drives of an INI file; false (table unchanged) when it cannot be read.
    bool load(const std::filesystem::path& iniFile);
    void set(const Drive& drive);
    void remove(char letter);
    void clear();
    std::optional<Drive> find(char letter) const;  // either case
    std::vector<Drive> all() const;                // by letter

private:
    DriveTable();
    std::vector<Drive> drives_;
};

// paths.h's toNativePath, empty (nothing) for a path it cannot map.
std::optional<std::filesystem::path> nativePath(const String& windowsPath);
// paths.h's toWindowsPath; a path that no drive holds keeps its Linux spelling with backslashes.
String windowsPath(const std::filesystem::path& native);

}  // namespace host::win32
