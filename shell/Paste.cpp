// Pasted text and a file sent as its paste: taken code point by code point through the one rule of
// typed characters, then typed to the host from the bottom line (a paste also into an earlier line
// locally), on the one road both take.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/TypedCharacter.h"
#include "base/DebugLog.h"
#include "base/Files.h"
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

// The words of what is sent: how its refusals begin, and its question's verb, what it names after the
// count of lines, and its caption.
struct PasteWords {
    std::string refused;  // "Paste refused: "
    std::string verb;     // "Paste"
    std::string of;       // "" or " of NAME"
    std::string caption;  // "pelorin - paste"
};

const PasteWords PASTE_WORDS{"Paste refused: ", "Paste", "", "pelorin - paste"};

std::string TooLarge(const PasteWords& words, const std::string& what, long long size, long long limit) {
    return words.refused + what + " is too large (" + std::to_string(size) + " bytes; the limit is " +
           std::to_string(limit) + " bytes)";
}

// The one road of a paste's typed characters and of a file's to the host: the connection asked for
// first, before any box; several lines paced by the host, one line (or every line when pacing is off)
// taken or refused whole; the limits; the question of a text with a line end. What is sent leaves the
// cursor on the bottom line.
void SendTyped(PelorinApp& app, const std::string& typed, const PasteWords& words) {
    if (!app.sending.ConnectionToSendTo()) return;
    std::vector<std::string> lines = Lines(typed);
    const bool paced = lines.size() > 1 && app.settings.pasteMode != PasteMode::None;
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    constexpr auto PACED_LIMIT = static_cast<long long>(PASTE_LIMIT);
    constexpr auto LINE_LIMIT = static_cast<long long>(OUT_LIMIT);
    const auto size = static_cast<long long>(typed.size());
    if (paced && size > PACED_LIMIT) return void(app.sending.Refuse(TooLarge(words, "the text", size, PACED_LIMIT)));
    if (paced && longest > OUT_LIMIT)
        return void(app.sending.Refuse(TooLarge(words, "a line", static_cast<long long>(longest), LINE_LIMIT)));
    if (!paced && size > LINE_LIMIT) return void(app.sending.Refuse(TooLarge(words, "the text", size, LINE_LIMIT)));
    if (typed.find(ENTER) != std::string::npos && app.settings.confirmPaste) {
        const std::string count = lines.size() == 1 ? "1 line" : std::to_string(lines.size()) + " lines";
        const std::string to = app.connection.link.host.empty() ? "the host" : HostPort(app.connection.link);
        const std::string question = words.verb + " " + count + words.of + " to " + to + "?";
        if (plat::ShowMessageBox(app.hwnd, question, words.caption, plat::BOX_CONFIRM) != plat::BOX_OK) return;
    }
    app.EndSelection();
    if (paced) {
        if (!app.sending.SendLines(std::move(lines))) return;
    } else if (app.sending.SendText(typed.data(), static_cast<int>(typed.size()))) {
        app.editor.CountEchoes(typed.data(), static_cast<int>(typed.size()));
    } else {
        return;
    }
    if (!app.editor.fg_cobl) app.editor.gobtm();
}

// The file's name without its folder.
std::string NameOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// On the bottom line the text goes to the host as typing would. On an earlier line it is typed into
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
    SendTyped(*this, typed, PASTE_WORDS);
}

// The file goes as a paste of its text would from the bottom line, from any line, and its last line
// gets its Enter too. Its size is looked at before it is read: one larger than a paced paste may be is
// never read whole. A file that holds nothing to type is refused in words, where a paste of its text
// would do nothing.
void PelorinApp::SendFile() {
    if (!sending.ConnectionToSendTo()) return;  // before the dialog: nothing is chosen that cannot go
    std::string path;
    if (!plat::ChooseFileToSend(hwnd, path)) return;
    const std::string name = NameOf(path);
    const PasteWords words{"Send file refused: ", "Send", " of " + name, "pelorin - send file"};
    std::string text, reason;
    long long size = 0;
    constexpr auto LIMIT = static_cast<long long>(PASTE_LIMIT);
    if (!ReadFileWithin(path, LIMIT, text, size, reason)) {
        if (!reason.empty()) return void(sending.Refuse(words.refused + name + ": " + reason));
        return void(sending.Refuse(TooLarge(words, name, size, LIMIT)));
    }
    if (text.empty()) return void(sending.Refuse(words.refused + name + " is empty"));
    std::string typed = TypedCharacters(text);
    if (typed.find_first_not_of(ENTER) == std::string::npos && text.find_first_not_of("\r\n") != std::string::npos)
        return void(sending.Refuse(words.refused + name + " holds no character that can be typed"));
    if (typed.back() != ENTER) typed += ENTER;
    LogPrintf("Send file %s: %s bytes", path.c_str(), std::to_string(text.size()).c_str());
    SendTyped(*this, typed, words);
}
