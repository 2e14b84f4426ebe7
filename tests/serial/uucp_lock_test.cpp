// The process number a UUCP lock file holds, in the text forms and in the old binary form.
#include "serial/uucp_lock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace pelkam {
namespace {

std::string Binary(std::int32_t n) {
    std::string sz(sizeof n, '\0');
    std::memcpy(sz.data(), &n, sizeof n);
    return sz;
}

TEST(ParseLockPidTest, TextAndBinaryFormsGiveTheirProcessNumber) {
    const struct {
        const char* szWhat;
        std::string szBytes;
        long nPid;
    } kCases[] = {
        {"the usual form", "     12345\n", 12345},
        {"minicom's form", "  4242 minicom root\n", 4242},
        {"four bytes of text", "123\n", 123},
        {"a binary PID", Binary(15560), 15560},
        // Their bytes begin with a digit and a blank, which the text form would read as 1 or 2:
        // a process that may well be alive, so the port would stay locked for good.
        {"a binary PID that starts like '1 '", Binary(0x2031), 0x2031},
        {"a binary PID that starts like '2\\t'", Binary(0x0932), 0x0932},
        {"a binary PID that starts like '1' and ends", Binary(0x31), 0x31},
        {"no digits", "abc\n", 0},
        {"digits run into letters", "123abc\n", 0},
        {"empty", "", 0},
        {"a binary 0", Binary(0), 0},
        {"a binary negative number", Binary(-5), 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(ParseLockPid(c.szBytes), c.nPid);
    }
}

}  // namespace
}  // namespace pelkam
