// Text between the program, where it is UTF-8, and Windows' wide functions, where it is UTF-16: names of
// files and folders, window texts. (Windows only.)
#pragma once

#ifdef _WIN32

#include <string>

// UTF-16 for a wide function of Windows; a byte that is no UTF-8 becomes U+FFFD.
std::wstring ToUtf16(const std::string& utf8);
// UTF-8 of units UTF-16 units of text, or of all of it up to its terminator when units is -1.
std::string ToUtf8(const wchar_t* text, int units = -1);

#endif
