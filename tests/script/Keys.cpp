// Keys as the desktop delivers them: Windows virtual-key codes and the US keyboard layout.
#include "tests/script/Keys.h"

#include <cstring>

namespace scn {

namespace {

// Translates between key names, characters and virtual-key codes through small tables and ASCII
// arithmetic, and keeps no state between calls. A character is tried as a letter, digit or space
// first, then as punctuation, and last as a control character; the first match fills in the key
// and its modifiers. A name is looked up in a table before it is read as a hex code.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;

struct NamedKey {
    const char* name;
    int vk;
};

const NamedKey NAMED_KEYS[] = {
    {"Left", 0x25},  {"Right", 0x27},  {"Up", 0x26},       {"Down", 0x28},  {"PageUp", 0x21},
    {"PageDown", 0x22}, {"Insert", 0x2D}, {"Delete", 0x2E}, {"F2", 0x71},    {"F3", 0x72},
    {"F4", 0x73},    {"Enter", VK_RETURN}, {"Backspace", VK_BACK}, {"Tab", VK_TAB}, {"Escape", VK_ESCAPE},
};

// Punctuation on the OEM keys: the unshifted and the shifted character of each key.
struct OemKey {
    char plain;
    char shifted;
    int vk;
};

const OemKey OEM_KEYS[] = {
    {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD}, {'.', '>', 0xBE}, {'/', '?', 0xBF},
    {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};

// The shifted digit row, from 0 to 9.
const char SHIFTED_DIGITS[] = ")!@#$%^&*(";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Punctuation(unsigned char ch, Keystroke& stroke) {
    for (const OemKey& k : OEM_KEYS) {
        if (ch == static_cast<unsigned char>(k.plain) || ch == static_cast<unsigned char>(k.shifted)) {
            stroke.vk = k.vk;
            stroke.shift = ch == static_cast<unsigned char>(k.shifted);
            return true;
        }
    }
    // The search would also match the string's closing zero, so character 0 is kept out; it would
    // otherwise give index 10 and the code 0x3A. The index is the digit itself: '%' is at 5, so it
    // becomes Shift with '5'.
    const char* digit = ch ? std::strchr(SHIFTED_DIGITS, ch) : nullptr;
    if (!digit) return false;
    stroke.vk = '0' + static_cast<int>(digit - SHIFTED_DIGITS);
    stroke.shift = 1;
    return true;
}

bool ControlKey(unsigned char ch, Keystroke& stroke) {
    switch (ch) {
    case '\r': stroke.vk = VK_RETURN; return true;
    case '\t': stroke.vk = VK_TAB; return true;
    case 8: stroke.vk = VK_BACK; return true;
    case 27: stroke.vk = VK_ESCAPE; return true;
    default:
        if (ch < 1 || ch > 26) return false;
        stroke.vk = 'A' + ch - 1;  // Ctrl with the letter
        stroke.ctrl = 1;
        return true;
    }
}

}  // namespace

bool KeyByName(const std::string& name, int& vk) {
    for (const NamedKey& k : NAMED_KEYS) {
        if (name == k.name) {
            vk = k.vk;
            return true;
        }
    }
    // Exactly two hex digits after a lowercase x: "0x2e" gives 2 * 16 + 14 = 46, the same code as
    // "Delete". On failure vk keeps its old value.
    if (name.size() != 4 || name[0] != '0' || name[1] != 'x') return false;
    int hi = HexValue(name[2]), lo = HexValue(name[3]);
    if (hi < 0 || lo < 0) return false;
    vk = hi * 16 + lo;
    return true;
}

int KeyChar(int vk) {
    switch (vk) {
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    default: return -1;
    }
}

bool KeystrokeFor(unsigned char ch, Keystroke& stroke) {
    // Clears modifiers left from an earlier character; a character that nothing matches leaves the
    // stroke all zero.
    stroke = Keystroke();
    if (ch >= 'a' && ch <= 'z') {
        stroke.vk = ch - 'a' + 'A';
        return true;
    }
    if (ch >= 'A' && ch <= 'Z') {
        stroke.vk = ch;
        stroke.shift = 1;
        return true;
    }
    if (ch >= '0' && ch <= '9') {
        stroke.vk = ch;
        return true;
    }
    if (ch == ' ') {
        stroke.vk = VK_SPACE;
        return true;
    }
    return Punctuation(ch, stroke) || ControlKey(ch, stroke);
}

}  // namespace scn
