// The key translation table: virtual-key codes, modifier flags and derived characters of Qt key presses.
#include <gtest/gtest.h>

#include "qt/KeyTranslation.h"
#include "tests/qt/DesktopHome.h"

namespace {

using qtui::KeyStroke;
using qtui::TranslateKey;

// Checks TranslateKey, which takes a Qt key, its modifiers and its text and gives a Windows
// virtual-key code, three modifier flags and an optional character. A table written by hand covers
// the special cases, and two shorter tests sweep over text beyond ASCII and over the plain runs of
// letters, digits and function keys. No window is needed, since key presses are passed as plain
// values. A missing character is compared as -1, which no character code can equal.
constexpr int NONE = -1;  // no character message

// One key press as Qt reports it, followed by the stroke expected from it.
struct Case {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    // Qt's text is an input of its own because the key and modifiers do not settle the character:
    // with Caps Lock on, Key_Q comes without Shift and yet with "Q".
    QString text;
    // The flags are 0 or 1. ch is the character code, or NONE where the key must produce no
    // character.
    int vk, shift, ctrl, alt, ch;
};

const Qt::KeyboardModifiers PLAIN = Qt::NoModifier;
const Qt::KeyboardModifiers SHIFT = Qt::ShiftModifier;
const Qt::KeyboardModifiers CTRL = Qt::ControlModifier;
const Qt::KeyboardModifiers ALT = Qt::AltModifier;
// This flag alone tells the keypad from the main keys: Key_0 gives 0x60 with it and 0x30 without.
// Home keeps 0x24 either way.
const Qt::KeyboardModifiers PAD = Qt::KeypadModifier;

TEST(KeyTranslation, TableOfKeys) {
    // Qt names a shifted symbol by the symbol, while the code belongs to the physical key of a US
    // keyboard, so Key_Exclam with Shift has to go back to 0x31 and still give '!'. The text is
    // not simply copied either: Ctrl+Enter arrives with "\r" but gives 10, Ctrl+Backspace gives
    // 127, Delete's 0x7f gives nothing, and neither does a key pressed with Alt.
    const Case cases[] = {
        {"letter", Qt::Key_A, PLAIN, "a", 0x41, 0, 0, 0, 'a'},
        {"shifted letter", Qt::Key_Z, SHIFT, "Z", 0x5A, 1, 0, 0, 'Z'},
        {"caps lock letter", Qt::Key_Q, PLAIN, "Q", 0x51, 0, 0, 0, 'Q'},
        {"digit", Qt::Key_7, PLAIN, "7", 0x37, 0, 0, 0, '7'},
        {"shifted digit", Qt::Key_Exclam, SHIFT, "!", 0x31, 1, 0, 0, '!'},
        {"shifted 0", Qt::Key_ParenRight, SHIFT, ")", 0x30, 1, 0, 0, ')'},
        {"shifted 2", Qt::Key_At, SHIFT, "@", 0x32, 1, 0, 0, '@'},
        {"left", Qt::Key_Left, PLAIN, "", 0x25, 0, 0, 0, NONE},
        {"up", Qt::Key_Up, PLAIN, "", 0x26, 0, 0, 0, NONE},
        {"right", Qt::Key_Right, PLAIN, "", 0x27, 0, 0, 0, NONE},
        {"down", Qt::Key_Down, PLAIN, "", 0x28, 0, 0, 0, NONE},
        {"page up", Qt::Key_PageUp, PLAIN, "", 0x21, 0, 0, 0, NONE},
        {"page down", Qt::Key_PageDown, PLAIN, "", 0x22, 0, 0, 0, NONE},
        {"end", Qt::Key_End, PLAIN, "", 0x23, 0, 0, 0, NONE},
        {"home", Qt::Key_Home, PLAIN, "", 0x24, 0, 0, 0, NONE},
        {"insert", Qt::Key_Insert, PLAIN, "", 0x2D, 0, 0, 0, NONE},
        {"delete makes no character", Qt::Key_Delete, PLAIN, "\x7f", 0x2E, 0, 0, 0, NONE},
        {"F1", Qt::Key_F1, PLAIN, "", 0x70, 0, 0, 0, NONE},
        {"F2", Qt::Key_F2, PLAIN, "", 0x71, 0, 0, 0, NONE},
        {"F12", Qt::Key_F12, PLAIN, "", 0x7B, 0, 0, 0, NONE},
        {"enter", Qt::Key_Return, PLAIN, "\r", 0x0D, 0, 0, 0, 13},
        {"keypad enter", Qt::Key_Enter, PAD, "\r", 0x0D, 0, 0, 0, 13},
        {"backspace", Qt::Key_Backspace, PLAIN, "\b", 0x08, 0, 0, 0, 8},
        {"tab", Qt::Key_Tab, PLAIN, "\t", 0x09, 0, 0, 0, 9},
        {"shift tab", Qt::Key_Backtab, SHIFT, "", 0x09, 1, 0, 0, 9},
        {"escape", Qt::Key_Escape, PLAIN, "\x1b", 0x1B, 0, 0, 0, 27},
        {"space", Qt::Key_Space, PLAIN, " ", 0x20, 0, 0, 0, ' '},
        {"semicolon", Qt::Key_Semicolon, PLAIN, ";", 0xBA, 0, 0, 0, ';'},
        {"colon", Qt::Key_Colon, SHIFT, ":", 0xBA, 1, 0, 0, ':'},
        {"equals", Qt::Key_Equal, PLAIN, "=", 0xBB, 0, 0, 0, '='},
        {"plus", Qt::Key_Plus, SHIFT, "+", 0xBB, 1, 0, 0, '+'},
        {"comma", Qt::Key_Comma, PLAIN, ",", 0xBC, 0, 0, 0, ','},
        {"minus", Qt::Key_Minus, PLAIN, "-", 0xBD, 0, 0, 0, '-'},
        {"underscore", Qt::Key_Underscore, SHIFT, "_", 0xBD, 1, 0, 0, '_'},
        {"period", Qt::Key_Period, PLAIN, ".", 0xBE, 0, 0, 0, '.'},
        {"slash", Qt::Key_Slash, PLAIN, "/", 0xBF, 0, 0, 0, '/'},
        {"question", Qt::Key_Question, SHIFT, "?", 0xBF, 1, 0, 0, '?'},
        {"grave", Qt::Key_QuoteLeft, PLAIN, "`", 0xC0, 0, 0, 0, '`'},
        {"tilde", Qt::Key_AsciiTilde, SHIFT, "~", 0xC0, 1, 0, 0, '~'},
        {"left bracket", Qt::Key_BracketLeft, PLAIN, "[", 0xDB, 0, 0, 0, '['},
        {"backslash", Qt::Key_Backslash, PLAIN, "\\", 0xDC, 0, 0, 0, '\\'},
        {"bar", Qt::Key_Bar, SHIFT, "|", 0xDC, 1, 0, 0, '|'},
        {"right brace", Qt::Key_BraceRight, SHIFT, "}", 0xDD, 1, 0, 0, '}'},
        {"apostrophe", Qt::Key_Apostrophe, PLAIN, "'", 0xDE, 0, 0, 0, '\''},
        {"double quote", Qt::Key_QuoteDbl, SHIFT, "\"", 0xDE, 1, 0, 0, '"'},
        {"keypad 0", Qt::Key_0, PAD, "0", 0x60, 0, 0, 0, '0'},
        {"keypad 9", Qt::Key_9, PAD, "9", 0x69, 0, 0, 0, '9'},
        {"keypad times", Qt::Key_Asterisk, PAD, "*", 0x6A, 0, 0, 0, '*'},
        {"keypad plus", Qt::Key_Plus, PAD, "+", 0x6B, 0, 0, 0, '+'},
        {"keypad minus", Qt::Key_Minus, PAD, "-", 0x6D, 0, 0, 0, '-'},
        {"keypad point", Qt::Key_Period, PAD, ".", 0x6E, 0, 0, 0, '.'},
        {"keypad divide", Qt::Key_Slash, PAD, "/", 0x6F, 0, 0, 0, '/'},
        {"keypad home without num lock", Qt::Key_Home, PAD, "", 0x24, 0, 0, 0, NONE},
        {"keypad 5 without num lock", Qt::Key_Clear, PAD, "", 0x0C, 0, 0, 0, NONE},
        {"shift key", Qt::Key_Shift, SHIFT, "", 0x10, 1, 0, 0, NONE},
        {"control key", Qt::Key_Control, CTRL, "", 0x11, 0, 1, 0, NONE},
        {"ctrl a", Qt::Key_A, CTRL, "\x01", 0x41, 0, 1, 0, 1},
        {"ctrl z", Qt::Key_Z, CTRL, "\x1a", 0x5A, 0, 1, 0, 26},
        {"ctrl shift c", Qt::Key_C, CTRL | SHIFT, "\x03", 0x43, 1, 1, 0, 3},
        {"ctrl left bracket", Qt::Key_BracketLeft, CTRL, "\x1b", 0xDB, 0, 1, 0, 27},
        {"ctrl backslash", Qt::Key_Backslash, CTRL, "\x1c", 0xDC, 0, 1, 0, 28},
        {"ctrl right bracket", Qt::Key_BracketRight, CTRL, "\x1d", 0xDD, 0, 1, 0, 29},
        {"ctrl enter", Qt::Key_Return, CTRL, "\r", 0x0D, 0, 1, 0, 10},
        {"ctrl backspace", Qt::Key_Backspace, CTRL, "\b", 0x08, 0, 1, 0, 127},
        {"ctrl digit", Qt::Key_1, CTRL, "1", 0x31, 0, 1, 0, NONE},
        {"ctrl up", Qt::Key_Up, CTRL, "", 0x26, 0, 1, 0, NONE},
        {"alt letter", Qt::Key_X, ALT, "x", 0x58, 0, 0, 1, NONE},
        {"alt F4", Qt::Key_F4, ALT, "", 0x73, 0, 0, 1, NONE},
        {"alt question", Qt::Key_Question, ALT | SHIFT, "?", 0xBF, 1, 0, 1, NONE},
        {"unknown key", Qt::Key_unknown, PLAIN, "", 0, 0, 0, 0, NONE},
    };
    for (const Case& c : cases) {
        KeyStroke k = TranslateKey(c.qtKey, c.modifiers, c.text);
        // The checks are not fatal and carry the row's name, so one run lists every wrong field of
        // every row.
        EXPECT_EQ(k.vk, c.vk) << c.name;
        EXPECT_EQ(k.shift, c.shift) << c.name;
        EXPECT_EQ(k.ctrl, c.ctrl) << c.name;
        EXPECT_EQ(k.alt, c.alt) << c.name;
        // value_or turns an empty optional into NONE, so one comparison covers both a wrong
        // character and one that should not be there.
        EXPECT_EQ(k.ch.value_or(NONE), c.ch) << c.name;
    }
}

// Letters beyond ASCII make no character, also those whose low byte is a control character or a
// letter (č would be a carriage return, ă an interrupt, Ł an A).
TEST(KeyTranslation, TextBeyondAsciiMakesNoCharacter) {
    for (const QString& text : BeyondAscii()) {
        // With an unknown key the text is the only possible source of a character, so the test
        // looks at the handling of the text alone.
        KeyStroke k = TranslateKey(Qt::Key_unknown, Qt::NoModifier, text);
        EXPECT_EQ(k.ch.value_or(NONE), NONE) << text.toStdString();
    }
    // é is 0xE9 and fits in one byte, so a check for values above 255 would let it through; it
    // also comes with a Qt key of its own.
    EXPECT_EQ(TranslateKey(Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9))).ch.value_or(NONE), NONE);
}

TEST(KeyTranslation, EveryLetterAndDigitKeepsItsCode) {
    // Qt's letter keys and the virtual-key codes both use the capital's ASCII value, so the key is
    // its own expected code.
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) {
        // The text is empty, so the control character has to be worked out from the key: A gives 1
        // and Z gives 26.
        KeyStroke k = TranslateKey(key, Qt::ControlModifier, QString());
        EXPECT_EQ(k.vk, key);
        EXPECT_EQ(k.ch.value_or(NONE), key - Qt::Key_A + 1);
    }
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        EXPECT_EQ(TranslateKey(key, Qt::NoModifier, QString(QChar(key))).vk, key);
    // Function keys are consecutive in both numberings: F1 is 0x70 and F12 is 0x70 + 11 = 0x7B.
    for (int n = 0; n < 12; ++n) EXPECT_EQ(TranslateKey(Qt::Key_F1 + n, Qt::NoModifier, QString()).vk, 0x70 + n);
}

}  // namespace
