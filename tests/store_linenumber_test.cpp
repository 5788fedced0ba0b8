// Line numbers: decimal addition with carries and wrap, in place, the text form and the ordering.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "store/LineNumber.h"
#include "tests/store_fixture.h"

namespace {

using storetest::Num;

struct SumCase {
    std::uint64_t a, b, sum;
};

TEST(LineNumber, AddsWithCarriesAndWrapsModuloTenToTheTwelfth) {
    const SumCase cases[] = {
        {9, 1, 10},                                    // carry into the next digit of the byte
        {999999, 1, 1000000},                          // 000000.999999 + 1 unit = 000001.000000
        {999999999999, 1, 0},                          // wraps
        {12340000, 660000, 13000000},                  // 000012.340000 + 000000.660000
        {123456789012, 876543210988, 0},               // every digit carries, then the sum wraps
        {500000500000, 499999499999, 999999999999},
    };
    for (const SumCase& c : cases) {
        auto a = Num(c.a), b = Num(c.b), dst = Num(7);
        sumln(a.data(), b.data(), dst.data());
        EXPECT_EQ(dst, Num(c.sum)) << c.a << " + " << c.b;
        auto inA = a;
        sumln(inA.data(), b.data(), inA.data());
        EXPECT_EQ(inA, Num(c.sum)) << "in place, first operand";
        auto inB = b;
        sumln(a.data(), inB.data(), inB.data());
        EXPECT_EQ(inB, Num(c.sum)) << "in place, second operand";
    }
    auto n = Num(41);
    sumln(n.data(), LN_INCREMENT, n.data());
    EXPECT_EQ(n, Num(42));
}

// A digit above 9, which no number of the store has, goes through the digit-by-digit rule also when
// the last digit alone would take the one: it is 10 and carries.
TEST(LineNumber, ADigitAboveNineCarriesAsTheRuleSays) {
    const struct {
        std::array<std::uint8_t, 6> a, sum;
    } cases[] = {
        {{0, 0, 0, 0, 0xA0, 0x03}, {0, 0, 0, 1, 0x00, 0x04}},
        {{0, 0, 0, 0, 0x00, 0xB3}, {0, 0, 0, 0, 0x01, 0x14}},
        {{0x0C, 0, 0, 0, 0, 0x15}, {0x12, 0, 0, 0, 0, 0x16}},
    };
    for (const auto& c : cases) {
        auto dst = c.a;
        sumln(c.a.data(), LN_INCREMENT, dst.data());
        EXPECT_EQ(dst, c.sum) << int(c.a[4]) << " " << int(c.a[5]);
    }
}

TEST(LineNumber, TextFormFillsThirteenPositionsAndNoMore) {
    const struct {
        std::uint64_t n;
        const char* text;
    } cases[] = {
        {0, "     0       "},
        {1, "     0.000001"},
        {12340000, "    12.34    "},
        {100000100, "   100.0001  "},
        {123456000000, "123456       "},
        {999999999999, "999999.999999"},
    };
    for (const auto& c : cases) {
        char buf[24] = {};
        auto n = Num(c.n);
        fmtln(n.data(), buf);
        EXPECT_STREQ(buf, c.text) << c.n;
    }
}

TEST(LineNumber, ComparesBytewiseWithTheMarkerAboveEveryNumber) {
    auto a = Num(1000000), b = Num(999999), top = Num(999999999999);
    EXPECT_EQ(cmpln(a.data(), a.data()), 0);
    EXPECT_EQ(cmpln(a.data(), b.data()), 1);
    EXPECT_EQ(cmpln(b.data(), a.data()), -1);
    std::uint8_t marker[6] = {LN_MARKER, 0, 0, 0, 0, 0};
    EXPECT_EQ(cmpln(marker, top.data()), 1);
    EXPECT_EQ(cmpln(top.data(), marker), -1);
    std::uint8_t copy[6] = {};
    cpyln(top.data(), copy);
    EXPECT_EQ(std::memcmp(copy, top.data(), 6), 0);
}

TEST(LineNumber, DigitsReadHighNibbleFirst) {
    auto n = Num(123456789012);
    const int digits[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(digitln(n.data(), i), digits[i]) << i;
}

}  // namespace
