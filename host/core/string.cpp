#include "host/core/string.h"

#include <unicode/coll.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace host {
namespace {

// Bytes that are no character travel as these code points (plane 16
// private use, never produced by code page 936 itself).
constexpr char32_t kEscapeBase = 0x10FF00;

struct Cp936Tables {
    std::array<char32_t, 256> single{};                                // 0 where the byte is no single-byte character
    std::vector<char32_t> dbcs = std::vector<char32_t>(256 * 256, 0);  // lead*256+trail
    // Code point -> bytes (one byte below 0x100, else lead*256+trail); 0
    // where the code page has no such character. Indexed directly: text
    // read from the database passes through here a character at a time.
    std::vector<uint16_t> reverse = std::vector<uint16_t>(0x10000, 0);
    std::vector<std::pair<char32_t, uint16_t>> reverseBeyond;  // above U+FFFF, sorted

    void addReverse(char32_t cp, uint16_t bytes) {
        if (cp < 0x10000) {
            if (reverse[cp] == 0) reverse[cp] = bytes;  // the first (shortest) form wins
            return;
        }
        for (const auto& [c, b] : reverseBeyond)
            if (c == cp) return;
        reverseBeyond.emplace_back(cp, bytes);
    }

    // The bytes of a code point above U+007F; 0 when there are none.
    uint16_t toBytes(char32_t cp) const {
        if (cp < 0x10000) return reverse[cp];
        auto it = std::lower_bound(reverseBeyond.begin(), reverseBeyond.end(), std::pair<char32_t, uint16_t>(cp, 0));
        return it != reverseBeyond.end() && it->first == cp ? it->second : 0;
    }

    Cp936Tables() {
        UErrorCode err = U_ZERO_ERROR;
        UConverter* cnv = ucnv_open("windows-936-2000", &err);
        if (U_FAILURE(err)) {
            err = U_ZERO_ERROR;
            cnv = ucnv_open("GBK", &err);
        }
        if (U_FAILURE(err)) throw std::runtime_error("code page 936 converter is missing");
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        auto decode = [&](const char* src, int len) -> char32_t {
            UErrorCode e = U_ZERO_ERROR;
            UChar buf[4];
            ucnv_reset(cnv);
            int32_t n = ucnv_toUChars(cnv, buf, 4, src, len, &e);
            if (U_FAILURE(e) || n <= 0 || n > 2) return 0;
            UChar32 cp;
            int32_t i = 0;
            U16_NEXT(buf, i, n, cp);
            if (i != n || cp == 0xFFFD || cp == 0x1A) return 0;
            return static_cast<char32_t>(cp);
        };
        for (int b = 0; b < 0x80; ++b) single[b] = static_cast<char32_t>(b);
        for (int b = 0x80; b < 0x100; ++b) {
            if (isLeadByte(static_cast<unsigned char>(b))) continue;
            char c = static_cast<char>(b);
            single[b] = decode(&c, 1);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char32_t cp = decode(two, 2);
                if (cp != 0 && cp >= 0x80) dbcs[lead * 256 + trail] = cp;
            }
        }
        ucnv_close(cnv);
        for (int b = 0x80; b < 256; ++b)
            if (single[b] != 0) addReverse(single[b], static_cast<uint16_t>(b));
        for (int i = 0; i < 256 * 256; ++i)
            if (dbcs[i] != 0) addReverse(dbcs[i], static_cast<uint16_t>(i));
        std::sort(reverseBeyond.begin(), reverseBeyond.end());
    }
};

const Cp936Tables& tables() {
    static const Cp936Tables t;
    return t;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Next code point of UTF-8 text; U+FFFD for a malformed sequence.
inline char32_t nextUtf8(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

icu::Collator& collator() {
    static std::unique_ptr<icu::Collator> c = [] {
        UErrorCode err = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> col(icu::Collator::createInstance(icu::Locale("zh", "CN"), err));
        if (U_FAILURE(err) || !col) throw std::runtime_error("Chinese collation is missing");
        return col;
    }();
    return *c;
}
std::mutex& collatorMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    const auto& t = tables();
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    for (std::size_t i = 0; i < gbk.size();) {
        auto c = static_cast<unsigned char>(gbk[i]);
        if (isLeadByte(c) && i + 1 < gbk.size()) {
            auto d = static_cast<unsigned char>(gbk[i + 1]);
            char32_t cp = t.dbcs[c * 256 + d];
            if (cp != 0) {
                appendUtf8(out, cp);
                i += 2;
                continue;
            }
        }
        char32_t cp = t.single[c];
        if (cp != 0 || c == 0)
            appendUtf8(out, cp);
        else
            appendUtf8(out, kEscapeBase + c);
        ++i;
    }
    return out;
}

namespace {

// Writes the code page 936 form of `utf8` from `o` on, never more bytes
// than `utf8` has (one or two for every character of two or more); returns
// the end, or nullptr at the first character the code page cannot hold.
char* writeGbk(char* o, std::string_view utf8) {
    const auto& t = tables();
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            *o++ = utf8[i++];
            continue;
        }
        char32_t cp;
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80 &&
            (static_cast<unsigned char>(utf8[i + 2]) & 0xC0) == 0x80) {
            // Three bytes, as every Chinese character is spelt.
            cp = (static_cast<char32_t>(c & 0x0F) << 12) | (static_cast<char32_t>(utf8[i + 1] & 0x3F) << 6) |
                 static_cast<char32_t>(utf8[i + 2] & 0x3F);
            i += 3;
        } else {
            cp = nextUtf8(utf8, i);
        }
        if (cp < 0x80) {  // spelt long
            *o++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= kEscapeBase && cp <= kEscapeBase + 0xFF) {
            *o++ = static_cast<char>(cp - kEscapeBase);
            continue;
        }
        uint16_t b = t.toBytes(cp);
        if (b == 0) return nullptr;
        if (b > 0xFF) *o++ = static_cast<char>(b >> 8);
        *o++ = static_cast<char>(b & 0xFF);
    }
    return o;
}

// Appends the code page 936 form of `utf8` to `out`; false, with `out` as
// it was, when the code page cannot hold a character of it.
bool appendGbk(std::string& out, std::string_view utf8) {
    // A short text goes through the stack, so that `out` is allocated at its final size or not at all.
    char local[128];
    if (utf8.size() <= sizeof local) {
        char* end = writeGbk(local, utf8);
        if (!end) return false;
        out.append(local, static_cast<std::size_t>(end - local));
        return true;
    }
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    char* end = writeGbk(out.data() + start, utf8);
    out.resize(end ? static_cast<std::size_t>(end - out.data()) : start);
    return end != nullptr;
}

void appendGbkLenient(std::string& out, std::string_view utf8) {
    if (appendGbk(out, utf8)) return;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t start = i;
        nextUtf8(utf8, i);
        if (!appendGbk(out, utf8.substr(start, i - start))) out += '?';
    }
}

char* writeGbkLenient(char* o, std::string_view utf8) {
    if (char* end = writeGbk(o, utf8)) return end;
    // Character by character: each that the code page lacks becomes '?',
    // no longer than the character was.
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t start = i;
        nextUtf8(utf8, i);
        char* end = writeGbk(o, utf8.substr(start, i - start));
        if (end)
            o = end;
        else
            *o++ = '?';
    }
    return o;
}

std::string toGbkLenient(std::string_view utf8) {
    std::string out;
    appendGbkLenient(out, utf8);
    return out;
}

}  // namespace

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    std::string out;
    if (!appendGbk(out, utf8)) return std::nullopt;
    return out;
}

std::size_t writeUtf8AsGbk(char* out, std::string_view utf8) {
    return static_cast<std::size_t>(writeGbkLenient(out, utf8) - out);
}

String::String(const char* utf8) : bytes_(utf8 ? toGbkLenient(utf8) : std::string()) {}
String::String(std::string_view utf8) : bytes_(toGbkLenient(utf8)) {}
String::String(const std::string& utf8) : bytes_(toGbkLenient(utf8)) {}

String String::fromBytes(std::string gbk) {
    String s;
    s.bytes_ = std::move(gbk);
    return s;
}

std::optional<String> String::tryFromUtf8(std::string_view utf8) {
    auto g = utf8ToGbk(utf8);
    if (!g) return std::nullopt;
    return fromBytes(std::move(*g));
}

void String::assignUtf8(std::string_view utf8) {
    bytes_.clear();
    appendGbkLenient(bytes_, utf8);
}

std::string String::toUtf8() const {
    return gbkToUtf8(bytes_);
}

int collateUtf8(std::string_view a, std::string_view b) {
    UErrorCode err = U_ZERO_ERROR;
    UCollationResult r;
    {
        std::lock_guard lock(collatorMutex());
        r = collator().compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                   icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), err);
    }
    if (U_SUCCESS(err) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string collationKey(const String& s) {
    // ICU's sort key (ending in its only zero byte) orders as the collator's
    // comparison does; the UTF-8 text behind it breaks ties as collateUtf8().
    std::string utf8 = gbkToUtf8(s.bytes());
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    std::string key(utf8.size() * 4 + 16, '\0');
    int32_t n = 0;
    {
        std::lock_guard lock(collatorMutex());
        n = collator().getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        if (n > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(n));
            n = collator().getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
        }
    }
    key.resize(static_cast<std::size_t>(n));
    key += utf8;
    return key;
}

int collate(const String& a, const String& b) {
    if (a.bytes() == b.bytes()) return 0;
    return collateUtf8(gbkToUtf8(a.bytes()), gbkToUtf8(b.bytes()));
}

std::strong_ordering operator<=>(const String& a, const String& b) {
    int c = collate(a, b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace host
