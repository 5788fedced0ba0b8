// Turns a Qt key press into the Windows virtual-key code, modifier flags and character the logic expects.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <Qt>
#include <optional>

#include "shell/Commands.h"

namespace qtui {

struct KeyStroke {
    int vk = 0;  // Windows virtual-key code; 0 for a key that has none
    int shift = 0;
    int ctrl = 0;
    int alt = 0;
    std::optional<int> ch;  // the character message that follows the key-down, when there is one
};

// Pure: the key as a US keyboard reports it on Windows. Text beyond ASCII makes no character.
KeyStroke TranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
// The reverse for a command key of a virtual-key code: the Qt key and modifiers that a US keyboard
// reports for it (a shifted symbol as itself, a keypad key with the keypad modifier).
QKeyCombination ShortcutKey(const CommandKey& key);

}  // namespace qtui
