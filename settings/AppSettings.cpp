// Settings of the program: defaults, the reader of "pelorin.ini" and the writer of its default connection.
#include "settings/AppSettings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "settings/ProfileFile.h"
#include "base/Files.h"
#include "base/Platform.h"
#include "base/Timers.h"

namespace {

constexpr std::size_t LINE_LIMIT = 64 * 1024;  // a longer line is skipped whole

// None holds before the first header and after an unknown one; lines read under it are ignored.
enum class Section { None, Macros, Connections, Options, Certificates };

// Folds ASCII letters only, whatever the locale, so the bytes of UTF-8 text pass unchanged.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// MatchSection alone accepts a longer text that begins with the word; the length test makes it a
// match of the whole.
bool EqualNoCase(const std::string& text, const char* word) {
    return text.size() == std::strlen(word) && MatchSection(text, word);
}

// One line of the file without its line end, read whole however long it is; a carriage return directly
// before a line feed reads as part of that line end, as text-mode reading makes it. Every other byte,
// NUL included, is kept. A line longer than LINE_LIMIT is read to its end but not kept: whole is false
// and line empty then. False at the end of the file.
bool ReadLine(std::FILE* file, std::string& line, bool& whole) {
    line.clear();
    whole = true;
    bool any = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        any = true;
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n') break;
            if (next != EOF) std::ungetc(next, file);
        } else if (c == '\n') {
            break;
        }
        if (!whole) continue;
        if (line.size() == LINE_LIMIT) {
            whole = false;
            line.clear();
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!whole) line.shrink_to_fit();
    return any;
}

// The section that a line beginning with a bracket opens: none unless it is a known header.
Section HeaderSection(const std::string& line) {
    // Headers match by their beginning, so text after the closing bracket is ignored.
    if (MatchSection(line, "[Macros]")) return Section::Macros;
    if (MatchSection(line, "[Connections]")) return Section::Connections;
    if (MatchSection(line, "[Options]")) return Section::Options;
    if (MatchSection(line, "[Certificates]")) return Section::Certificates;
    return Section::None;
}

void ApplyOption(AppSettings& s, const std::string& key, const std::string& value) {
    if (EqualNoCase(key, "FontFace")) {
        s.fontFace = value;
    } else if (EqualNoCase(key, "FontSize")) {
        s.fontSize = atoiText(value.c_str());
    } else if (EqualNoCase(key, "ConfirmPaste")) {
        s.confirmPaste = atoiText(value.c_str()) != 0;
    } else if (EqualNoCase(key, "ReadNewLines")) {
        s.readNewLines = atoiText(value.c_str()) != 0;
    } else if (EqualNoCase(key, "ScrollBar")) {
        s.scrollBar = atoiText(value.c_str()) != 0;
    } else if (EqualNoCase(key, "ConnectTimeout")) {
        s.connectTimeout = std::clamp(atoiText(value.c_str()), CONNECT_TIMEOUT_MIN, CONNECT_TIMEOUT_MAX);
    } else if (EqualNoCase(key, "KeepAlive")) {
        s.keepAlive = std::clamp(atoiText(value.c_str()), 0, KEEPALIVE_MAX);
    } else if (EqualNoCase(key, "CAFile")) {
        s.caFile = value;
    } else if (EqualNoCase(key, "AutoReconnect")) {
        s.autoReconnect = atoiText(value.c_str()) != 0;
    } else if (EqualNoCase(key, "PasteMode")) {
        if (EqualNoCase(value, "prompt")) s.pasteMode = PasteMode::Prompt;
        if (EqualNoCase(value, "delay")) s.pasteMode = PasteMode::Delay;
        if (EqualNoCase(value, "none")) s.pasteMode = PasteMode::None;
    } else if (EqualNoCase(key, "PasteQuiet")) {
        s.pasteQuiet = std::clamp(atoiText(value.c_str()), 0, PACE_MAX);
    } else if (EqualNoCase(key, "PasteWait")) {
        s.pasteWait = std::clamp(atoiText(value.c_str()), 1, PACE_MAX);
    } else if (EqualNoCase(key, "PasteDelay")) {
        s.pasteDelay = std::clamp(atoiText(value.c_str()), 0, PACE_MAX);
    } else if (EqualNoCase(key, "LogTimestamps")) {
        s.logTimestamps = atoiText(value.c_str()) != 0;
    } else if (EqualNoCase(key, "LogMode")) {
        if (EqualNoCase(value, "raw") || EqualNoCase(value, "text")) s.logText = EqualNoCase(value, "text");
    } else if (EqualNoCase(key, "NTextblocks")) {
        int n = atoiText(value.c_str());
        if (n < NTEXTBLOCKS_MIN) n = NTEXTBLOCKS_MIN;
        if (n > NTEXTBLOCKS_MAX) n = NTEXTBLOCKS_MAX;
        s.nTextblocks = n;
    }
}

void ApplyLine(AppSettings& s, Section& section, const std::string& line) {
    if (line.empty()) return;
    if (line[0] == '[') {
        section = HeaderSection(line);
        return;
    }
    std::string key, value;
    bool hasEquals = SplitAt(line, '=', key, value);
    switch (section) {
    case Section::Macros:
        if (hasEquals) s.macros[LowerCase(key)] = value;
        break;
    case Section::Connections:
        if (EqualNoCase(key, "Default")) s.ParseConnection(value, s.defaultConnection);
        if (EqualNoCase(key, "DefaultTLS")) {
            s.defaultConnection.tls = atoiText(value.c_str()) != 0;
            s.defaultTlsKey = true;
        }
        if (const int number = RecentNumber(key); number != 0) s.recent.Read(number, value);
        break;
    case Section::Certificates:
        if (hasEquals) s.certificates[LowerCase(key)] = value;
        break;
    case Section::Options: ApplyOption(s, key, value); break;
    case Section::None: break;
    }
}

}  // namespace

AppSettings::AppSettings()
    : fontFace("Lucida Console"),
      fontSize(12),
      nTextblocks(250),
      confirmPaste(true),
      readNewLines(true),
      scrollBar(true),
      connectTimeout(CONNECT_TIMEOUT_DEFAULT),
      keepAlive(0),
      autoReconnect(false),
      pasteMode(PasteMode::Prompt),
      pasteQuiet(PASTE_QUIET_DEFAULT),
      pasteWait(PASTE_WAIT_DEFAULT),
      pasteDelay(PASTE_DELAY_DEFAULT),
      logTimestamps(false),
      logText(false) {}

AppSettings::~AppSettings() = default;

void AppSettings::ReadSettings() {
    notes.clear();
    std::string path = GetSettingsPath();
    if (path.empty()) return;
    std::string reason;  // a file that cannot be read leaves the defaults, silently
    std::FILE* file = OpenFileAs(path, FileMode::Read, FileLinks::Follow, reason);
    if (!file) return;
    Section section = Section::None;
    std::string line;
    bool whole = true;
    for (int number = 1; ReadLine(file, line, whole); ++number) {
        if (whole) ApplyLine(*this, section, line);
        else notes.push_back("Settings: line " + std::to_string(number) + " is longer than 64 KiB and was skipped");
    }
    std::fclose(file);
}

ConnectionInfo AppSettings::GetDefaultConnection() const { return defaultConnection; }

void AppSettings::SetDefaultConnection(ConnectionInfo connection) {
    // Memory keeps the connection as given; only the text for the file is stripped of line ends.
    defaultConnection = connection;
    std::string text = FormatConnection(defaultConnection);
    // A line end in the host name would add lines of its own to the file: it is written without them.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    WriteProfileString(GetSettingsPath(), "Connections", "Default", text);
    // A file that never had the key does not gain one for a connection without TLS. Once the key
    // exists, it is always written, since an old "1" would otherwise turn TLS back on at the next
    // start.
    if (!connection.tls && !defaultTlsKey) return;
    defaultTlsKey = true;
    WriteProfileString(GetSettingsPath(), "Connections", "DefaultTLS", connection.tls ? "1" : "0");
}

// The lines are written one by one, each keeping every other line of the file. The writer tells the
// debug log why a file was not saved; the rest is not tried then, and the list in memory holds the
// connection all the same.
void AppSettings::RememberConnection(const ConnectionInfo& connection) {
    const std::vector<RecentLine> changed = recent.Remember(connection);
    const std::string path = GetSettingsPath();
    if (path.empty()) return;
    for (const RecentLine& line : changed)
        if (!WriteProfileString(path, "Connections", line.key, line.value)) return;
}

// An empty string means that nothing is pinned under this key.
std::string AppSettings::PinnedCertificate(const std::string& key) const {
    const auto it = certificates.find(LowerCase(key));
    return it == certificates.end() ? std::string() : it->second;
}

void AppSettings::PinCertificate(const std::string& key, const std::string& fingerprint) {
    certificates[LowerCase(key)] = fingerprint;
    // The file gets the key as the caller spelled it; reading it back lowers it, so the lookup
    // finds it after a restart too.
    WriteProfileString(GetSettingsPath(), "Certificates", key, fingerprint);
}

void AppSettings::SetFontSize(int points) {
    fontSize = points;
    WriteProfileString(GetSettingsPath(), "Options", "FontSize", std::to_string(points));
}

std::string AppSettings::GetSettingsPath() const {
    // Joined as text: the folder's name is UTF-8, which a path of the narrow kind would take for the ANSI
    // code page on Windows.
    std::string folder = plat::AppDataFolder();
    // Tested before back is called, which needs a text that is not empty. ReadSettings takes the
    // empty path as having no file to read.
    if (folder.empty()) return {};
#ifdef _WIN32
    const bool separated = folder.back() == '\\' || folder.back() == '/';
    return folder + (separated ? "" : "\\") + "pelorin.ini";
#else
    // The folder "/home/u/.config" gets a slash before the name, while a folder that ends in one
    // does not get a second.
    return folder + (folder.back() == '/' ? "" : "/") + "pelorin.ini";
#endif
}

// Meant for display: it falls back to a general description when there is no path, so it must not
// be used to open the file.
std::string AppSettings::SettingsLocationText() const {
    const std::string place = "Application Data\\pelorin.ini";
#ifdef _WIN32
    return place;
#else
    const std::string path = GetSettingsPath();
    return path.empty() ? place : path;
#endif
}

// The port follows the last bar: a port holds none, so a host that does keeps all of it.
bool AppSettings::ParseConnection(const std::string& value, ConnectionInfo& connection) const {
    const std::size_t bar = value.rfind('|');
    if (bar == std::string::npos) return false;
    connection.host = value.substr(0, bar);
    connection.port = atoiText(value.c_str() + bar + 1);
    return true;
}

// Whole, however long the host: a text cut short would lose the port, or read back as another one.
std::string AppSettings::FormatConnection(const ConnectionInfo& connection) const {
    return connection.host + "|" + std::to_string(connection.port);
}

bool SplitAt(const std::string& text, char separator, std::string& key, std::string& value) {
    // Both results are emptied before the search, so neither may be the same string as text. The
    // first separator counts: "a=b=c" gives the key "a" and the value "b=c". Without one, the
    // whole text becomes the key.
    key.clear();
    value.clear();
    std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        key = text;
        return false;
    }
    key = text.substr(0, at);
    value = text.substr(at + 1);
    return true;
}

// True when the line begins with the header; whatever follows is not looked at.
bool MatchSection(const std::string& line, const std::string& header) {
    if (line.size() < header.size()) return false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (FoldCase(line[i]) != FoldCase(header[i])) return false;
    }
    return true;
}

std::string LowerCase(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = FoldCase(c);
    return lower;
}

// Reads leading white space, one optional sign and digits, and stops at the first other character:
// "23x" gives 23, and "abc" or "--5" gives 0. It reports no error, so callers clamp where a range
// matters.
int atoiText(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Growth stops one past INT_MAX, which is -INT_MIN: enough to clamp either way.
    constexpr long long LIMIT = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // The value is below 2147483648 before each step, so one more digit stays far within long
        // long. Further digits are passed over without changing it.
        if (value < LIMIT) value = value * 10 + (*p - '0');
    }
    if (value > LIMIT) value = LIMIT;
    // Negated while still a long long, so that -2147483648 can be reached; the positive side ends
    // at 2147483647, as for "99999999999".
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
