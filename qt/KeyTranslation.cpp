// The key translation table: Qt keys to Windows virtual-key codes and the characters Windows derives.
#include "qt/KeyTranslation.h"

#include "editor/InputCodes.h"
#include "editor/TypedCharacter.h"

namespace qtui {

namespace {

struct KeyVk {
    int qtKey;
    int vk;
};

// Keys outside the letter and digit ranges, as a US keyboard reports them. A shifted symbol names the
// key it is typed on.
constexpr KeyVk KEYS[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09}, {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Shift, 0x10}, {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12}, {Qt::Key_Pause, 0x13}, {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24}, {Qt::Key_Left, 0x25}, {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28}, {Qt::Key_Print, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F}, {Qt::Key_Meta, 0x5B}, {Qt::Key_Super_L, 0x5B}, {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D}, {Qt::Key_NumLock, 0x90}, {Qt::Key_ScrollLock, 0x91},
    // Shifted digits
    {Qt::Key_ParenRight, 0x30}, {Qt::Key_Exclam, 0x31}, {Qt::Key_At, 0x32}, {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34}, {Qt::Key_Percent, 0x35}, {Qt::Key_AsciiCircum, 0x36}, {Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, 0x38}, {Qt::Key_ParenLeft, 0x39},
    // OEM punctuation, plain and shifted
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
};

// Keys of the numeric keypad that have codes of their own there.
constexpr KeyVk KEYPAD[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// Ctrl with these keys types the control characters above 26.
constexpr KeyVk CTRL_CHARS[] = {
    {Qt::Key_BracketLeft, 27}, {Qt::Key_BraceLeft, 27},   {Qt::Key_Backslash, 28}, {Qt::Key_Bar, 28},
    {Qt::Key_BracketRight, 29}, {Qt::Key_BraceRight, 29}, {Qt::Key_AsciiCircum, 30}, {Qt::Key_Underscore, 31},
    {Qt::Key_Escape, 27},       {Qt::Key_Return, 10},     {Qt::Key_Enter, 10},       {Qt::Key_Backspace, 127},
    {Qt::Key_Space, 32},
};

// Keys whose character does not come from their text.
constexpr KeyVk PLAIN_CHARS[] = {
    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},  {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},     {Qt::Key_Backtab, 9}, {Qt::Key_Escape, 27},
};

template <std::size_t N>
std::optional<int> Find(const KeyVk (&table)[N], int qtKey) {
    for (const KeyVk& entry : table)
        if (entry.qtKey == qtKey) return entry.vk;
    return std::nullopt;
}

bool IsLetter(int qtKey) { return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z; }
bool IsDigit(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9; }

int VirtualKey(int qtKey, bool keypad) {
    if (keypad) {
        if (IsDigit(qtKey)) return 0x60 + (qtKey - Qt::Key_0);
        if (std::optional<int> vk = Find(KEYPAD, qtKey)) return *vk;
    }
    if (IsLetter(qtKey) || IsDigit(qtKey)) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    return Find(KEYS, qtKey).value_or(0);
}

std::optional<int> Character(int qtKey, bool ctrl, const QString& text) {
    if (ctrl) {
        if (IsLetter(qtKey)) return qtKey - Qt::Key_A + 1;
        return Find(CTRL_CHARS, qtKey);
    }
    if (std::optional<int> ch = Find(PLAIN_CHARS, qtKey)) return ch;
    if (text.isEmpty()) return std::nullopt;
    const char32_t code = text.at(0).unicode();
    if (code < 32 || code == 127 || !MakesCharacter(code)) return std::nullopt;
    return static_cast<int>(code);
}

constexpr int VK_OEM_FIRST = 0xBA;  // the first key of punctuation

// The Qt key of a virtual-key code. A punctuation key names its shifted symbol by its second entry in
// KEYS, a digit by its only one.
int QtKeyOf(int vk, bool shift, bool& keypad) {
    keypad = vk >= VK_NUMPAD0 && vk < VK_F1;
    if (keypad && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    for (const KeyVk& entry : KEYPAD)
        if (keypad && entry.vk == vk) return entry.qtKey;
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
    if (IsLetter(vk) || (IsDigit(vk) && !shift)) return vk;
    const KeyVk* found[2] = {nullptr, nullptr};
    for (const KeyVk& entry : KEYS)
        if (entry.vk == vk) found[found[0] ? 1 : 0] = &entry;
    if (shift && found[1] && vk >= VK_OEM_FIRST) return found[1]->qtKey;
    return found[0] ? found[0]->qtKey : 0;
}

}  // namespace

QKeyCombination ShortcutKey(const CommandKey& key) {
    bool keypad = false;
    const int qtKey = QtKeyOf(key.code, (key.mods & KEY_SHIFT) != 0, keypad);
    Qt::KeyboardModifiers modifiers;
    if (key.mods & KEY_SHIFT) modifiers |= Qt::ShiftModifier;
    if (key.mods & KEY_CTRL) modifiers |= Qt::ControlModifier;
    if (key.mods & KEY_ALT) modifiers |= Qt::AltModifier;
    if (keypad) modifiers |= Qt::KeypadModifier;
    return QKeyCombination(modifiers, static_cast<Qt::Key>(qtKey));
}

KeyStroke TranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    KeyStroke k;
    k.shift = modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0;
    k.ctrl = modifiers.testFlag(Qt::ControlModifier) ? 1 : 0;
    k.alt = modifiers.testFlag(Qt::AltModifier) ? 1 : 0;
    k.vk = VirtualKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    if (!k.alt) k.ch = Character(qtKey, k.ctrl == 1, text);
    return k;
}

}  // namespace qtui
