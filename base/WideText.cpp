// UTF-8 to UTF-16 and back, through Windows' own conversions.
#include "base/WideText.h"

#ifdef _WIN32

#include <windows.h>

std::wstring ToUtf16(const std::string& utf8) {
    const int n = static_cast<int>(utf8.size());
    // Without a buffer the call only counts: "é", two bytes, gives one unit. It fails on a length
    // of 0, so empty text skips it.
    const int units = n == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, wide.data(), units);
    return wide;
}

std::string ToUtf8(const wchar_t* text, int units) {
    // Measured here because -1 passed on would count the terminator into the result.
    if (units < 0) units = lstrlenW(text);
    const int bytes = units == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    // A failed count is 0 too, and gives an empty string.
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, units, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

#endif
