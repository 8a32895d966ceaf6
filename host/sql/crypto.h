#pragma once
// The hashing that the database's login check needs: SHA-256, HMAC-SHA256
// and PBKDF2-HMAC-SHA256. Small and self-contained, since no crypto
// library is part of the build.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::sql::crypto {

using Digest = std::array<uint8_t, 32>;

Digest sha256(std::string_view data);
Digest hmacSha256(std::string_view key, std::string_view data);
// PBKDF2 with HMAC-SHA256 as pseudo-random function; `length` bytes of key.
std::string pbkdf2HmacSha256(std::string_view password, std::string_view salt, uint32_t iterations, std::size_t length);

std::string toHex(std::string_view bytes);  // lower case
// Nothing when the text is not an even number of hex digits.
std::optional<std::string> fromHex(std::string_view hex);
// Compares without an early exit, so the time does not tell where two hashes differ.
bool constantTimeEqual(std::string_view a, std::string_view b);
// `n` bytes from the system's random source (getrandom).
std::string randomBytes(std::size_t n);

}  // namespace host::sql::crypto
