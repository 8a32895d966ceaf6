#include "host/sql/crypto.h"

#include <sys/random.h>

#include <cstring>
#include <stdexcept>

namespace host::sql::crypto {
namespace {

constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

class Sha256 {
public:
    Sha256() { reset(); }
    void reset() {
        static constexpr uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        std::memcpy(h_, init, sizeof h_);
        len_ = 0;
        fill_ = 0;
    }
    void update(std::string_view data) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data());
        std::size_t n = data.size();
        len_ += n;
        while (n > 0) {
            std::size_t take = std::min<std::size_t>(64 - fill_, n);
            std::memcpy(buf_ + fill_, p, take);
            fill_ += take;
            p += take;
            n -= take;
            if (fill_ == 64) {
                block(buf_);
                fill_ = 0;
            }
        }
    }
    Digest finish() {
        uint64_t bits = len_ * 8;
        uint8_t pad = 0x80;
        update(std::string_view(reinterpret_cast<const char*>(&pad), 1));
        uint8_t zero = 0;
        while (fill_ != 56) update(std::string_view(reinterpret_cast<const char*>(&zero), 1));
        uint8_t lenBytes[8];
        for (int i = 0; i < 8; ++i) lenBytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        update(std::string_view(reinterpret_cast<const char*>(lenBytes), 8));
        Digest d;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                d[static_cast<std::size_t>(i * 4 + j)] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
        return d;
    }

private:
    void block(const uint8_t* b) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t{b[i * 4]} << 24) | (uint32_t{b[i * 4 + 1]} << 16) | (uint32_t{b[i * 4 + 2]} << 8) |
                   uint32_t{b[i * 4 + 3]};
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h_[0], b2 = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            uint32_t ch = (e & f) ^ (~e & g);
            uint32_t t1 = h + S1 + ch + kK[i] + w[i];
            uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            uint32_t maj = (a & b2) ^ (a & c) ^ (b2 & c);
            uint32_t t2 = S0 + maj;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b2;
            b2 = a;
            a = t1 + t2;
        }
        h_[0] += a;
        h_[1] += b2;
        h_[2] += c;
        h_[3] += d;
        h_[4] += e;
        h_[5] += f;
        h_[6] += g;
        h_[7] += h;
    }

    uint32_t h_[8];
    uint8_t buf_[64];
    std::size_t fill_ = 0;
    uint64_t len_ = 0;
};

std::string_view view(const Digest& d) {
    return {reinterpret_cast<const char*>(d.data()), d.size()};
}

// HMAC with the key's pads prepared once, for the many rounds of PBKDF2.
class Hmac {
public:
    explicit Hmac(std::string_view key) {
        std::string k(key);
        if (k.size() > 64) k = std::string(view(sha256(k)));
        k.resize(64, '\0');
        std::string ipad(64, '\0'), opad(64, '\0');
        for (int i = 0; i < 64; ++i) {
            ipad[static_cast<std::size_t>(i)] = static_cast<char>(k[static_cast<std::size_t>(i)] ^ 0x36);
            opad[static_cast<std::size_t>(i)] = static_cast<char>(k[static_cast<std::size_t>(i)] ^ 0x5c);
        }
        inner_.update(ipad);
        outer_.update(opad);
    }
    Digest mac(std::string_view data) const {
        Sha256 in = inner_;
        in.update(data);
        Digest i = in.finish();
        Sha256 out = outer_;
        out.update(view(i));
        return out.finish();
    }

private:
    Sha256 inner_, outer_;
};

}  // namespace

Digest sha256(std::string_view data) {
    Sha256 s;
    s.update(data);
    return s.finish();
}

Digest hmacSha256(std::string_view key, std::string_view data) {
    return Hmac(key).mac(data);
}

std::string pbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations,
                             std::size_t length) {
    Hmac prf(password);
    std::string out;
    for (uint32_t blockIndex = 1; out.size() < length; ++blockIndex) {
        std::string s(salt);
        for (int i = 3; i >= 0; --i) s += static_cast<char>((blockIndex >> (8 * i)) & 0xff);
        Digest u = prf.mac(s);
        Digest t = u;
        for (uint32_t r = 1; r < iterations; ++r) {
            u = prf.mac(view(u));
            for (std::size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
        }
        out.append(view(t).substr(0, std::min(t.size(), length - out.size())));
    }
    return out;
}

std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string r;
    r.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        r += digits[c >> 4];
        r += digits[c & 15];
    }
    return r;
}

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string r;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        r += static_cast<char>(hi * 16 + lo);
    }
    return r;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string randomBytes(std::size_t n) {
    std::string r(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        ssize_t k = ::getrandom(r.data() + got, n - got, 0);
        if (k < 0) throw std::runtime_error("no random bytes from the system");
        got += static_cast<std::size_t>(k);
    }
    return r;
}

}  // namespace host::sql::crypto
