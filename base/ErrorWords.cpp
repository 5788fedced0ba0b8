// The system's words for an error code: strerror's, and on Windows FormatMessageW's for its own codes.
#include "base/ErrorWords.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "base/WideText.h"
#endif

namespace {

#ifdef _WIN32
std::string SystemWords(int code) {
    wchar_t text[512];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   static_cast<DWORD>(code), 0, text, 512, nullptr);
    return n == 0 ? std::string() : ToUtf8(text, static_cast<int>(n));
}
#else
std::string SystemWords(int code) { return std::strerror(code); }
#endif

}  // namespace

std::string ErrorWords(int code, ErrorCodes codes) {
    if (code == 0) return {};
    std::string words = codes == ErrorCodes::System ? SystemWords(code) : std::strerror(code);
    while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ')) words.pop_back();
    return words;
}
