#pragma once
// Case folding as Windows does it for names in code page 936: ASCII letters
// fold, the trail byte of a double-byte character never does (it may look
// like an ASCII letter).
#include <string>
#include <string_view>

#include "host/core/string.h"

namespace host::win32 {

inline std::string foldName(std::string_view gbk) {
    std::string r(gbk);
    for (std::size_t i = 0; i < r.size(); ++i) {
        auto c = static_cast<unsigned char>(r[i]);
        if (isLeadByte(c) && i + 1 < r.size()) {
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            r[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return r;
}
inline std::string foldString(const String& s) { return foldName(std::string_view(s.bytes())); }

inline bool sameFoldedName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && foldName(a) == foldName(b);
}

}  // namespace host::win32
