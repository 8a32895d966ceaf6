#pragma once
// The runtime's blob built-ins. Positions count bytes from 1.
#include <optional>

#include "host/core/value.h"

namespace host {

// Blob(text): the text's bytes, without a terminator.
Blob BlobOf(const String& text);
long Len(const Blob& b);
// From byte `start`, at most `length` bytes (all the rest when length < 0);
// empty when start is past the end or below 1.
Blob BlobMid(const Blob& b, long start, long length = -1);
// Copies data into b from byte n on; the blob does not grow. Gives the
// position after the data, or nothing (the runtime's null) when the data
// does not fit or n is below 1. A string is copied with its terminating NUL,
// so BlobEdit(b, 1, "ZZZ") gives 5 where BlobEdit(b, 1, Blob("ZZZ")) gives 4.
std::optional<unsigned long> BlobEdit(Blob& b, unsigned long n, const Blob& data);
std::optional<unsigned long> BlobEdit(Blob& b, unsigned long n, const String& data);
// Other kinds as the runtime holds them in memory: integers and reals little-endian, booleans as 16 bits.
std::optional<unsigned long> BlobEdit(Blob& b, unsigned long n, const Value& data);
// A blob of n zero bytes, as a declaration blob{n} gives.
Blob BlobOfSize(unsigned long n);
// String(blob): the bytes up to the first NUL.
String StringOf(const Blob& b);

}  // namespace host
