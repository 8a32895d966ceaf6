#pragma once
// Runtime strings: byte strings in code page 936, as the original runtime
// held them. Lengths and positions count bytes. Text meets the outside
// world (database, file names, screen) as UTF-8 through a mapping that
// loses nothing: a byte sequence that is no character (a half character
// cut by Left or Mid) is carried as a private code point and comes back as
// the same bytes.
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class String {
public:
    String() = default;
    // From UTF-8 text, as the system's own texts stand in the source.
    // A character outside code page 936 becomes '?'; use tryFromUtf8 where
    // outside input must be refused instead.
    String(const char* utf8);             // NOLINT(google-explicit-constructor)
    String(std::string_view utf8);        // NOLINT(google-explicit-constructor)
    String(const std::string& utf8);      // NOLINT(google-explicit-constructor)

    static String fromBytes(std::string gbk);
    static String fromUtf8(std::string_view utf8) { return String(utf8); }
    // Empty optional when the text holds a character that code page 936 cannot hold.
    static std::optional<String> tryFromUtf8(std::string_view utf8);

    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }
    std::string toUtf8() const;
    // This string becomes the text of `utf8`, as the constructor takes it,
    // in its own buffer (no allocation when the buffer is large enough).
    void assignUtf8(std::string_view utf8);
    const char* c_str() const { return bytes_.c_str(); }

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    String& operator+=(const String& o) { bytes_ += o.bytes_; return *this; }
    friend String operator+(String a, const String& b) { a += b; return a; }
    friend String operator+(String a, const char* b) { a += String(b); return a; }
    friend String operator+(const char* a, const String& b) { return String(a) + b; }

    // Equality is exact, byte for byte, as the runtime's "=" on strings.
    friend bool operator==(const String& a, const String& b) { return a.bytes_ == b.bytes_; }
    // Ordering is the Chinese locale's collation (pinyin), ties broken by bytes.
    friend std::strong_ordering operator<=>(const String& a, const String& b);

private:
    std::string bytes_;
};

// The one collation service: negative, zero or positive like strcmp, in
// the Chinese locale's order. Zero only for equal bytes.
int collate(const String& a, const String& b);
int collateUtf8(std::string_view a, std::string_view b);
// Bytes whose order (as unsigned bytes, shorter first on a tie) is collate()'s
// order of the texts, equal only for equal texts: built once per text, a
// sort then compares keys without the collation service.
std::string collationKey(const String& s);

// UTF-8 <-> code page 936, lossless in the GBK-to-UTF-8 direction.
std::string gbkToUtf8(std::string_view gbk);
std::optional<std::string> utf8ToGbk(std::string_view utf8);
// Writes the code page 936 form of `utf8` at `out`, a character it cannot
// hold as '?' (as the String constructor takes it); `out` has room for
// utf8.size() bytes, never more are written. Returns the bytes written.
std::size_t writeUtf8AsGbk(char* out, std::string_view utf8);
// True when a code page 936 lead byte (a double-byte character starts here).
inline bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// The text without its leading and trailing blanks and tabs.
inline std::string_view trimBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

}  // namespace host

template <>
struct std::hash<host::String> {
    std::size_t operator()(const host::String& s) const noexcept { return std::hash<std::string>{}(s.bytes()); }
};
