#pragma once
// compression_header: the 268-byte header in front of every zlib stream
// that nv_compression writes. All integers are 32-bit signed little-endian.
//
//   offset 0    256 bytes  indicator: its text, one NUL, blanks to the end
//   offset 256  4          segment count, always 1
//   offset 260  4          uncompressed length
//   offset 264  4          compressed length
//   offset 268             the zlib stream as compress() returns it
//
// Readers use the indicator, the uncompressed length and everything from
// offset 268 on as the stream; the segment count and the compressed length
// are written for other readers and never read.
#include <cstdint>
#include <string>

namespace paydesk {

struct compression_header {
    static constexpr std::size_t kIndicatorSize = 256;
    static constexpr std::size_t kSegmentsOffset = 256;
    static constexpr std::size_t kOriginalLengthOffset = 260;
    static constexpr std::size_t kCompressedLengthOffset = 264;
    static constexpr std::size_t kSize = 268;
};

inline void putLong(std::string& b, std::size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

inline int32_t getLong(const std::string& b, std::size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

}  // namespace paydesk
