// Packed-BCD line numbers IIIIII.FFFFFF: comparison, copy, decimal addition and the text form.
#include "store/LineNumber.h"

namespace {

constexpr int LN_BYTES = 6;
constexpr int LN_DIGITS = 12;
constexpr int LN_UNITS = 5;      // the units digit of the integer part
constexpr int LN_FRACTION = 6;   // the first fraction digit
constexpr int LN_POINT = 6;      // position of the point in the text form

// One decimal digit step: returns the digit of x + y + carry and updates the carry.
std::uint8_t adddigit(int x, int y, std::uint8_t& carry) {
    int s = x + y + carry;
    carry = s > 9 ? 1 : 0;
    return static_cast<std::uint8_t>(carry ? s - 10 : s);
}

// Whether every one of the twelve digits is 0 to 9: adding 6 to each carries out of none then.
bool isbcd(std::uint64_t v) {
    constexpr std::uint64_t SIXES = 0x666666666666ULL;
    constexpr std::uint64_t CARRIES = 0x1111111111110ULL;
    return (((v + SIXES) ^ v ^ SIXES) & CARRIES) == 0;
}

}  // namespace

const LineNumber LN_INCREMENT = {0, 0, 0, 0, 0, 1};

// One added to a last digit below 9 changes only that digit: the next line's number, most often.
void sumln(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* dst) {
    const std::uint8_t last = a[LN_BYTES - 1];
    if (lnvalue(b) == 1 && (last & 0x0F) < 9 && isbcd(lnvalue(a))) {
        cpyln(a, dst);
        dst[LN_BYTES - 1] = static_cast<std::uint8_t>(last + 1);
        return;
    }
    std::uint8_t carry = 0;
    for (int k = LN_BYTES - 1; k >= 0; --k) {
        int ak = a[k];
        int bk = b[k];
        std::uint8_t low = adddigit(ak & 0x0F, bk & 0x0F, carry);
        std::uint8_t high = adddigit(ak >> 4, bk >> 4, carry);
        dst[k] = static_cast<std::uint8_t>((high << 4) | low);
    }
}

int digitln(const std::uint8_t* n, int i) {
    std::uint8_t b = n[i / 2];
    return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

void fmtln(const std::uint8_t* n, char* out) {
    bool leading = true;
    for (int i = 0; i < LN_FRACTION; ++i) {
        int d = digitln(n, i);
        if (d != 0 || i == LN_UNITS) leading = false;
        out[i] = leading ? ' ' : static_cast<char>('0' + d);
    }
    bool trailing = true;
    for (int i = LN_DIGITS - 1; i >= LN_FRACTION; --i) {
        int d = digitln(n, i);
        if (d != 0) trailing = false;
        out[i + 1] = trailing ? ' ' : static_cast<char>('0' + d);
    }
    out[LN_POINT] = trailing ? ' ' : '.';
}
