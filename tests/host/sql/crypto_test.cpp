#include "host/sql/crypto.h"

#include <gtest/gtest.h>

namespace host::sql::crypto {
namespace {

std::string hex(const Digest& d) {
    return toHex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

TEST(Crypto, Sha256AndHmacMatchPublishedVectors) {
    // FIPS 180-2 examples and RFC 4231 test cases 1, 2 and 6 (a key longer than a block).
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", hex(sha256("abc")));
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", hex(sha256("")));
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")));
    EXPECT_EQ("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
              hex(hmacSha256(std::string(20, '\x0b'), "Hi There")));
    EXPECT_EQ("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
              hex(hmacSha256("Jefe", "what do ya want for nothing?")));
    EXPECT_EQ("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
              hex(hmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")));
}

TEST(Crypto, Pbkdf2MatchesRfc7914AndTheDatabaseMaker) {
    EXPECT_EQ(
        "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
        "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783",
        toHex(pbkdf2HmacSha256("passwd", "salt", 1, 64)));
    EXPECT_EQ(
        "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
        "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d",
        toHex(pbkdf2HmacSha256("Password", "NaCl", 80000, 64)));
    // What Python's hashlib.pbkdf2_hmac gives for the rental login's layout.
    auto salt = fromHex("00112233445566778899aabbccddeeff");
    ASSERT_TRUE(salt);
    EXPECT_EQ("75e282a2b3cf74831ffad4df20a4022a78dd9f513111a7e794c9129301a4aa9d",
              toHex(pbkdf2HmacSha256("tulmobark", *salt, 20000, 32)));
}

TEST(Crypto, HexAndComparison) {
    EXPECT_EQ(std::string("\x01\xab", 2), fromHex("01AB").value());
    EXPECT_FALSE(fromHex("abc"));
    EXPECT_FALSE(fromHex("zz"));
    EXPECT_TRUE(constantTimeEqual("abc", "abc"));
    EXPECT_FALSE(constantTimeEqual("abc", "abd"));
    EXPECT_FALSE(constantTimeEqual("abc", "ab"));
    EXPECT_EQ(16u, randomBytes(16).size());
    EXPECT_NE(randomBytes(16), randomBytes(16));
}

}  // namespace
}  // namespace host::sql::crypto
