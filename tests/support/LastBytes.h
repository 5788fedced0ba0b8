// A host's last bytes for the tests of reads: 5,000 bytes, more than two reads hold, in 20 lines that
// are all on the screen at once, each beginning with its number.
#pragma once

#include <cstdio>
#include <string>

constexpr int LAST_LINES = 20;
constexpr std::size_t LAST_LINE_BYTES = 250;  // CR LF included

inline std::string LastLine(int i) {
    char number[32];
    std::snprintf(number, sizeof number, "last bytes, line %02d ", i);
    return number;
}

inline std::string LastBytes() {
    std::string bytes;
    for (int i = 0; i < LAST_LINES; ++i) {
        std::string line = LastLine(i);
        line.resize(LAST_LINE_BYTES - 2, 'x');
        bytes += line + "\r\n";
    }
    return bytes;
}

// Whether the screen shows every line of them.
inline bool LastBytesShown(const char* screen, std::size_t size) {
    const std::string text(screen, size);
    for (int i = 0; i < LAST_LINES; ++i)
        if (text.find(LastLine(i)) == std::string::npos) return false;
    return true;
}
