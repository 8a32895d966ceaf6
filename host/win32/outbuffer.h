#pragma once
// Character buffers passed by reference to the Windows stand-ins. The caller
// hands over its string (its bytes are the buffer); the stand-in writes the
// answer, its terminating NUL and leaves the rest of the buffer as it was,
// as the Windows function does. The runtime then cuts the string at the NUL.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/value.h"

namespace host::win32 {

// False when the caller passed a null string (a null pointer): nothing is written.
inline bool writeStringBuffer(Value& buffer, std::string_view bytes) {
    if (buffer.isNull()) return false;
    std::string old = buffer.toString().bytes();
    std::string out(bytes);
    out += '\0';
    if (old.size() > out.size()) out += old.substr(out.size());
    buffer = Value(String::fromBytes(std::move(out)));
    return true;
}

// The text of a string argument up to its first NUL; empty for a null string.
inline std::string stringArgument(const Value& v) {
    if (v.isNull()) return {};
    std::string s = v.toString().bytes();
    if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s;
}

// Writes the n-th (from 0) number of a by-reference array or structure;
// false when it has no such place.
inline bool putNumber(Value& target, int n, int32_t v) {
    if (target.type() == Type::Array) {
        target.elementForWrite(n + 1) = Value(v);
        return true;
    }
    if (const StructData* s = target.structData(); s && n < static_cast<int>(s->fields.size())) {
        std::string name = s->fields[static_cast<std::size_t>(n)].first;
        Value& f = target.fieldForWrite(name);
        f = Value(v).convertedTo(f.type() == Type::Any ? Type::Long : f.type());
        return true;
    }
    return false;
}

}  // namespace host::win32
