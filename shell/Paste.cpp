// Pasted text: taken code point by code point through the one rule of typed characters, then typed to
// the host from the bottom line, or into an earlier line locally.
#include <cstdint>
#include <string>

#include "editor/TypedCharacter.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

constexpr char ENTER = 13;
constexpr char TAB = 9;
constexpr std::uint32_t DEL = 127;
constexpr std::uint32_t NO_CODE_POINT = 0xFFFFFFFF;

bool Continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point at text[at] in UTF-8; at moves past it. Only ASCII makes characters, so a sequence of
// more bytes (or a byte that starts none) is taken whole as one code point beyond it, never decoded:
// no spelling of it can turn into an ASCII character.
std::uint32_t NextCodePoint(const std::string& text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    for (int i = 0; i < 3 && at < text.size() && Continues(static_cast<unsigned char>(text[at])); ++i) ++at;
    return NO_CODE_POINT;
}

// The characters a paste types: those the rule lets through; of the control characters only the tab
// and the line ends, each line end (CR, LF or CR LF) one Enter. So a paste never sends a signal.
std::string TypedCharacters(const std::string& text) {
    std::string typed;
    for (std::size_t at = 0; at < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, at);
        if (cp == '\r' || cp == '\n') {
            if (cp == '\r' && at < text.size() && text[at] == '\n') ++at;
            typed += ENTER;
        } else if (cp == TAB || (cp >= 32 && cp != DEL && MakesCharacter(cp))) {
            typed += static_cast<char>(cp);
        }
    }
    return typed;
}

}  // namespace

// On the bottom line the text goes to the host as typing would, taken or refused whole; on an earlier
// line it is typed into the line, up to its first line end, and nothing is sent before Enter.
void PelorinApp::Paste(const std::string& text) {
    const std::string typed = TypedCharacters(text);
    if (typed.empty()) return;
    if (!fg_cobl) {
        for (char c : typed) {
            if (c == ENTER) break;
            LookupKey(0, 0, 0, 0, static_cast<unsigned char>(c));
        }
        return;
    }
    if (telnet.Socket() == NO_SOCKET) {
        plat::Beep();
        ShowPassingMessage("Not connected: use File > Connect");
        return;
    }
    int enters = 0;
    for (char c : typed) enters += c == ENTER;
    if (enters >= 2 && settings.confirmPaste) {
        const std::string question = "Paste " + std::to_string(enters) + " lines to the host?";
        if (plat::ShowMessageBox(hwnd, question, "pelorin - paste", plat::BOX_CONFIRM) != plat::BOX_OK) return;
    }
    EndSelection();
    if (SendText(typed.data(), static_cast<int>(typed.size()))) echoPending += static_cast<int>(typed.size()) - enters;
}
