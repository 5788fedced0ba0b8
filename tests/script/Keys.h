// Keys as the desktop delivers them: key names to virtual-key codes, characters to the keystroke typing them.
#pragma once

#include <string>

namespace scn {

struct Keystroke {
    int vk = 0;
    int shift = 0;
    int ctrl = 0;
};

// A key name (Left, Enter, ...) or 0xHH to its virtual-key code; false for anything else.
bool KeyByName(const std::string& name, int& vk);
// The character a key-down of vk goes on to produce, or -1 when it produces none.
int KeyChar(int vk);
// The keystroke that types ch on a US keyboard; false when no plain keystroke types it.
bool KeystrokeFor(unsigned char ch, Keystroke& stroke);

}  // namespace scn
