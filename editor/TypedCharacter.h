// Which typed code points make a character for the host: the one rule for keys, pasted text and every
// desktop layer.
#pragma once

#include <cstdint>

// The characters 1 to 127, as the key map has them. Nothing is made of 0, nor of any code point from
// 128 up (a letter beyond ASCII, half of a UTF-16 surrogate pair): the host takes 7-bit characters,
// and a lower byte of such a code point would reach it as another character.
constexpr bool MakesCharacter(std::uint32_t codePoint) { return codePoint >= 1 && codePoint <= 127; }
