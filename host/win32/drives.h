#pragma once
// The virtual drive table of the Windows stand-in: which drive letters
// exist, what kind of drive each one is, and its volume name, serial number
// and file system. Which folder stands for a drive's root is paths.h's
// mapping (C: a folder of ours, Z: the Linux root, more in host.ini); a
// letter the table knows but paths.h does not map is a drive without a
// medium (a CD-ROM drive without a disc). The file drives.ini in the host's
// XDG config folder describes drives:
//
//     [D]
//     type=cdrom          ; removable, fixed, remote, cdrom or ramdisk
//     root=/media/cdrom   ; optional: maps the letter to this folder
//     volume=PAYROLL
//     serial=1A2B3C4D     ; hexadecimal
//     filesystem=CDFS
//
// A mapped letter that drives.ini does not describe is a fixed NTFS drive
// without a label whose serial comes from its folder.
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
    // Forgets what this process set (here and in paths.h) and reads drives.ini again.
    void reset();
    // Replaces the described drives with those of an INI file; false (table unchanged) when it cannot be read.
    bool load(const std::filesystem::path& iniFile);
    // Describes a drive and maps its letter to `root` (unmaps it for an empty root).
    void set(const Drive& drive);
    // Takes the letter out of the table and unmaps it.
    void remove(char letter);
    // Forgets every described drive; the folders of paths.h stay mapped.
    void clear();
    std::optional<Drive> find(char letter) const;  // either case
    std::vector<Drive> all() const;                // by letter

private:
    DriveTable();
    std::vector<Drive> drives_;  // described drives; root only as given in drives.ini
};

// paths.h's toNativePath, empty (nothing) for a path it cannot map.
std::optional<std::filesystem::path> nativePath(const String& windowsPath);
// paths.h's toWindowsPath; a path that no drive holds keeps its Linux spelling with backslashes.
String windowsPath(const std::filesystem::path& native);

}  // namespace host::win32
