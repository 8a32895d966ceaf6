#pragma once
// The outside library mHand.dll as a stand-in of ours, registered in
// host::ExternalRegistry under "mhand" when the library loads:
//
// - SetPaperSize(width, height, orient): the paper of the host's default
//   printer, width and height in tenths of a millimetre, orient 1 portrait
//   or 2 landscape. Returns 1 when set, 0 for a size of 0 or another orient.
// - GetFileDateTime(lpFileName, nMode, lpDate, lpTime): a file's time in
//   local time, mode 0 the last write, 1 the creation (the last write where
//   the file system keeps no creation time), 2 the last access; the date as
//   "yyyy-mm-dd" (10 characters) and the time as "hh:mm:ss" (8). True on
//   success; false for a missing file or another mode.
#include <cstdint>
#include <optional>

namespace host::win32 {

struct PaperSize {
    uint16_t width = 0;  // tenths of a millimetre
    uint16_t height = 0;
    uint16_t orient = 1;  // 1 portrait, 2 landscape
    friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// The paper last set for the default printer; nothing until SetPaperSize succeeds.
std::optional<PaperSize> defaultPrinterPaper();
void resetDefaultPrinterPaper();

void registerMhandEntries();

}  // namespace host::win32
