// Packed-BCD line numbers IIIIII.FFFFFF: comparison, copy, decimal addition and the text form.
#pragma once

#include <cstdint>

// 6 bytes, two decimal digits a byte, most significant first. A first byte 0xFF marks no number.
typedef std::uint8_t LineNumber[6];

constexpr std::uint8_t LN_MARKER = 0xFF;
extern const LineNumber LN_INCREMENT;  // 000000.000001

int cmpln(const std::uint8_t* a, const std::uint8_t* b);  // +1, -1 or 0, byte-wise unsigned
void cpyln(const std::uint8_t* src, std::uint8_t* dst);
void sumln(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* dst);  // modulo 10^12; dst may alias
int digitln(const std::uint8_t* n, int i);                                    // digit 0..11
void fmtln(const std::uint8_t* n, char* out);  // 13 characters, no terminator
