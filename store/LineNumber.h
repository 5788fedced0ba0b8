// Packed-BCD line numbers IIIIII.FFFFFF: comparison, copy, decimal addition and the text form.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// 6 bytes, two decimal digits a byte, most significant first. A first byte 0xFF marks no number.
typedef std::uint8_t LineNumber[6];

constexpr std::uint8_t LN_MARKER = 0xFF;
extern const LineNumber LN_INCREMENT;  // 000000.000001

// The six bytes read as one big-endian number compare like the bytes one by one. Inline: the store
// compares numbers at every step of its walks.
inline std::uint64_t lnvalue(const std::uint8_t* n) {
    std::uint32_t high = 0;
    std::uint16_t low = 0;
    std::memcpy(&high, n, sizeof high);
    std::memcpy(&low, n + sizeof high, sizeof low);
    if constexpr (std::endian::native == std::endian::little) {
        high = __builtin_bswap32(high);
        low = __builtin_bswap16(low);
    }
    return std::uint64_t{high} << 16 | low;
}

// +1, -1 or 0, byte-wise unsigned
inline int cmpln(const std::uint8_t* a, const std::uint8_t* b) {
    const std::uint64_t x = lnvalue(a);
    const std::uint64_t y = lnvalue(b);
    return x > y ? 1 : x < y ? -1 : 0;
}
inline void cpyln(const std::uint8_t* src, std::uint8_t* dst) { std::memmove(dst, src, 6); }
void sumln(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* dst);  // modulo 10^12; dst may alias
int digitln(const std::uint8_t* n, int i);                                    // digit 0..11
void fmtln(const std::uint8_t* n, char* out);  // 13 characters, no terminator
