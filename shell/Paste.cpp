// Pasted text: taken code point by code point through the one rule of typed characters, then typed to
// the host from the bottom line, or into an earlier line locally.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/TypedCharacter.h"
#include "base/DebugLog.h"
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

// The typed characters as lines, each with its Enter but perhaps the last.
std::vector<std::string> Lines(const std::string& typed) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < typed.size();) {
        const std::size_t end = typed.find(ENTER, from);
        const std::size_t to = end == std::string::npos ? typed.size() : end + 1;
        lines.push_back(typed.substr(from, to - from));
        from = to;
    }
    return lines;
}

std::string TooLarge(const char* what, std::size_t size, std::size_t limit) {
    return std::string("Paste refused: ") + what + " is too large (" + std::to_string(size) + " bytes; the limit is " +
           std::to_string(limit) + " bytes)";
}

}  // namespace

// On the bottom line the text goes to the host as typing would: several lines paced by the host, one
// line (or every line when pacing is off) taken or refused whole. On an earlier line it is typed into
// the line, up to its first line end, and nothing is sent before Enter.
void PelorinApp::Paste(const std::string& text) {
    const std::string typed = TypedCharacters(text);
    if (typed.empty()) return;
    if (!editor.fg_cobl) {
        for (char c : typed) {
            if (c == ENTER) break;
            editor.LookupKey(0, 0, 0, 0, static_cast<unsigned char>(c));
        }
        return;
    }
    if (!sending.ConnectionToSendTo()) return;  // before any box: nothing is asked that cannot go
    std::vector<std::string> lines = Lines(typed);
    const bool paced = lines.size() > 1 && settings.pasteMode != PasteMode::None;
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    if (paced && typed.size() > PASTE_LIMIT)
        return void(sending.Refuse(TooLarge("the text", typed.size(), PASTE_LIMIT)));
    if (paced && longest > OUT_LIMIT) return void(sending.Refuse(TooLarge("a line", longest, OUT_LIMIT)));
    if (!paced && typed.size() > OUT_LIMIT) return void(sending.Refuse(TooLarge("the text", typed.size(), OUT_LIMIT)));
    if (typed.find(ENTER) != std::string::npos && settings.confirmPaste) {
        const std::string count = lines.size() == 1 ? "1 line" : std::to_string(lines.size()) + " lines";
        const std::string to = connection.link.host.empty() ? "the host" : HostPort(connection.link);
        const std::string question = "Paste " + count + " to " + to + "?";
        if (plat::ShowMessageBox(hwnd, question, "pelorin - paste", plat::BOX_CONFIRM) != plat::BOX_OK) return;
    }
    EndSelection();
    if (paced) {
        sending.SendLines(std::move(lines));
    } else if (sending.SendText(typed.data(), static_cast<int>(typed.size()))) {
        editor.CountEchoes(typed.data(), static_cast<int>(typed.size()));
    }
}
