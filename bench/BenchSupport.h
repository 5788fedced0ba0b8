// What the benchmarks share: generated host output and sizes read from their command lines.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <random>
#include <string>

// About size bytes of lines of 0 to 229 characters (blanks, printable characters, now and then a tab
// or a backspace), mostly ended by CR LF and one in 32 by a bare CR. With negotiation, one in 32 ends
// in a bare LF instead, and about every 40th line is followed by a telnet command: option offers and
// requests, a terminal-type request, a go-ahead or a doubled IAC.
inline std::string GenerateHostOutput(std::size_t size, unsigned seed, bool negotiation) {
    static const std::string commands[] = {
        "\xFF\xFB\x01", "\xFF\xFD\x18", std::string("\xFF\xFA\x18\x01\xFF\xF0", 6), "\xFF\xF9",
        "\xFF\xFF", "\xFF\xFC\x03", "\xFF\xFD\x1F", "\xFF\xFB\x00\xFF\xFD\x00",
    };
    std::mt19937 rng(seed);
    std::string out;
    out.reserve(size + 512);
    while (out.size() < size) {
        const unsigned kind = rng() % 10;
        const unsigned len = kind < 4 ? rng() % 40 : kind < 8 ? 40 + rng() % 100 : 140 + rng() % 90;
        for (unsigned i = 0; i < len; ++i) {
            const unsigned r = rng() % 60;
            out += r == 0 ? '\t' : r == 1 ? '\b' : r < 10 ? ' ' : static_cast<char>(33 + rng() % 94);
        }
        const unsigned end = rng() % 32;
        out += end == 0 ? "\r" : negotiation && end == 1 ? "\n" : "\r\n";
        if (negotiation && rng() % 40 == 0) out += commands[rng() % (sizeof commands / sizeof commands[0])];
    }
    return out;
}

// A size such as 200M: a decimal number with an optional K, M or G (powers of 1000).
inline long long ParseSize(const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    const char unit = end ? *end : 0;
    const double scale = unit == 'G' || unit == 'g' ? 1e9 : unit == 'M' || unit == 'm' ? 1e6 : unit == 'K' || unit == 'k' ? 1e3 : 1;
    return static_cast<long long>(v * scale);
}
