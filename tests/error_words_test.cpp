// The system's words for an error code: the C library's and the system's own, none for 0 (never the
// words of success) and none for a code the system does not know.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/ErrorWords.h"

namespace {

TEST(ErrorWords, TheSystemsWordsWithoutALineEndAndNoneForZero) {
    EXPECT_EQ(ErrorWords(ENOENT), std::strerror(ENOENT));
    EXPECT_EQ(ErrorWords(0), "");
    EXPECT_EQ(ErrorWords(0, ErrorCodes::System), "");
#ifdef _WIN32
    const std::string denied = ErrorWords(5, ErrorCodes::System);  // ERROR_ACCESS_DENIED
    ASSERT_FALSE(denied.empty());
    EXPECT_EQ(denied.find_first_of("\r\n"), std::string::npos) << denied;
    EXPECT_NE(denied.back(), ' ') << denied;
    EXPECT_EQ(ErrorWords(0x2FFFFFF0, ErrorCodes::System), "");  // no words for it
#else
    EXPECT_EQ(ErrorWords(ECONNREFUSED, ErrorCodes::System), std::strerror(ECONNREFUSED));
#endif
}

}  // namespace
