// Text between the program, where it is UTF-8, and Windows' wide functions, where it is UTF-16.
#pragma once

#include <string>

namespace winui {

// UTF-16 for a wide function of Windows; a byte that is no UTF-8 becomes U+FFFD.
std::wstring Wide(const std::string& utf8);
// UTF-8 of units UTF-16 units of text, or of all of it up to its terminator when units is -1.
std::string Utf8(const wchar_t* text, int units = -1);

}  // namespace winui
