#include "host/win32/advapi32.h"

#include <gtest/gtest.h>

#include "host/core/external.h"
#include "host/win32/files.h"

namespace host::win32 {
namespace {

Value call(const char* library, const char* entry, Args& args) {
    const ExternalEntry* fn = ExternalRegistry::instance().find(library, entry);
    EXPECT_NE(nullptr, fn) << entry;
    return fn ? (*fn)(args) : Value();
}

TEST(Advapi32, GetUserNameBufferRules) {
    setLogonName(String("张三"));  // 4 bytes, 5 with the terminating zero
    const struct {
        uint32_t size;
        bool ok;
        uint32_t sizeAfter;
        std::string text;  // up to the zero; "" when nothing was written
    } cases[] = {
        {255, true, 5, "张三"},
        {5, true, 5, "张三"},  // exactly room for the zero
        {4, false, 5, ""},     // too small: nothing written, the size needed
        {0, false, 5, ""},
    };
    for (const auto& c : cases) {
        Args a{Value(String(std::string(8, ' '))), Value(c.size)};
        setLastError(0);
        EXPECT_EQ(c.ok, call("advapi32", "GetUserNameA", a).toBoolean()) << c.size;
        EXPECT_EQ(c.sizeAfter, a[1].toULong()) << c.size;
        std::string b = a[0].toString().bytes();
        EXPECT_EQ(c.ok ? String("张三").bytes() : std::string(8, ' '), b.substr(0, b.find('\0'))) << c.size;
        if (!c.ok) {
            EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, lastError());
        }
    }
    setLogonName(String());
    Args a{Value(String(std::string(8, ' '))), Value(uint32_t{255})};
    EXPECT_FALSE(call("advapi32", "GetUserNameA", a).toBoolean());  // no name: a failure, not an empty success
    setLogonName(std::nullopt);
    EXPECT_FALSE(logonName().empty());
}

}  // namespace
}  // namespace host::win32
