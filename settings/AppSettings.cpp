// Settings of the program: defaults, the reader of "pelorin.ini" and the writer of its default connection.
#include "settings/AppSettings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "settings/ProfileFile.h"
#include "shell/Platform.h"

namespace {

constexpr std::size_t LINE_PIECE = 2047;  // a read takes at most this many characters
constexpr int NTEXTBLOCKS_MIN = 5;
constexpr int NTEXTBLOCKS_MAX = 250;
constexpr std::size_t CONNECTION_TEXT = 256;

enum class Section { None, Macros, Connections, Options };

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& text, const char* word) {
    return text.size() == std::strlen(word) && MatchSection(text, word);
}

// One line of the file, or a piece of at most LINE_PIECE characters of a longer one, with its line feed
// if the piece reached it. A carriage return directly before a line feed reads as part of that line
// end, as text-mode reading makes it. Every other byte, NUL included, is kept. False at the end.
bool ReadPiece(std::FILE* file, std::string& piece) {
    piece.clear();
    while (piece.size() < LINE_PIECE) {
        int c = std::getc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::getc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !piece.empty();
}

// The section that a line beginning with a bracket opens: none unless it is a known header.
Section HeaderSection(const std::string& line) {
    if (MatchSection(line, "[Macros]")) return Section::Macros;
    if (MatchSection(line, "[Connections]")) return Section::Connections;
    if (MatchSection(line, "[Options]")) return Section::Options;
    return Section::None;
}

void ApplyOption(AppSettings& s, const std::string& key, const std::string& value) {
    if (EqualNoCase(key, "FontFace")) {
        s.fontFace = value;
    } else if (EqualNoCase(key, "FontSize")) {
        s.fontSize = atoiText(value.c_str());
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
        break;
    case Section::Options: ApplyOption(s, key, value); break;
    case Section::None: break;
    }
}

// ---- the profile-string writer ----

struct TextLine {
    std::size_t start;       // first character
    std::size_t contentEnd;  // end of the text, where the line end begins
    std::size_t end;         // behind the line end
};

std::vector<TextLine> SplitLines(const std::string& text) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back({start, text.size(), text.size()});
            break;
        }
        std::size_t contentEnd = (lf > start && text[lf - 1] == '\r') ? lf - 1 : lf;
        lines.push_back({start, contentEnd, lf + 1});
        start = lf + 1;
    }
    return lines;
}

// The line end the file already uses; a line feed for a file that has none.
std::string FileLineEnd(const std::string& text) {
    std::size_t lf = text.find('\n');
    if (lf != std::string::npos && lf > 0 && text[lf - 1] == '\r') return "\r\n";
    return "\n";
}

// Where the key line goes: the last key line of any such section, else after the last non-empty line
// of the first such section (its header at least).
struct KeySpot {
    bool haveKey = false;
    std::size_t keyLine = 0;
    bool haveSection = false;
    std::size_t insertAfter = 0;
};

KeySpot FindKey(const std::string& text, const std::vector<TextLine>& lines, const std::string& header,
                const std::string& key) {
    KeySpot spot;
    bool inSection = false;
    bool inFirst = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string content = text.substr(lines[i].start, lines[i].contentEnd - lines[i].start);
        if (content.empty()) continue;
        if (content[0] == '[') {
            inSection = MatchSection(content, header);
            inFirst = inSection && !spot.haveSection;
            if (inFirst) {
                spot.haveSection = true;
                spot.insertAfter = i;
            }
            continue;
        }
        if (inFirst) spot.insertAfter = i;
        std::string k, v;
        SplitAt(content, '=', k, v);
        if (inSection && k.size() == key.size() && MatchSection(k, key)) {
            spot.haveKey = true;
            spot.keyLine = i;
        }
    }
    return spot;
}

std::string WithKey(const std::string& text, const std::string& header, const std::string& key,
                    const std::string& value) {
    std::vector<TextLine> lines = SplitLines(text);
    KeySpot spot = FindKey(text, lines, header, key);
    std::string keyLine = key + "=" + value;
    std::string eol = FileLineEnd(text);
    // After a last line that ends in a carriage return, a lone line feed would join it into a CR LF.
    if (!text.empty() && text.back() == '\r') eol = "\r\n";
    if (spot.haveKey) {
        const TextLine& l = lines[spot.keyLine];
        return text.substr(0, l.start) + keyLine + text.substr(l.contentEnd);
    }
    if (spot.haveSection) {
        const TextLine& l = lines[spot.insertAfter];
        bool terminated = l.contentEnd < l.end;
        std::string lineEnd = terminated ? text.substr(l.contentEnd, l.end - l.contentEnd) : eol;
        return text.substr(0, l.end) + (terminated ? "" : lineEnd) + keyLine + lineEnd + text.substr(l.end);
    }
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += eol;
    return out + header + eol + keyLine + eol;
}

// The whole file; a missing file reads as empty. False when it exists but cannot be read whole.
bool ReadWholeFile(const std::string& path, std::string& text, bool& exists, mode_t& mode) {
    text.clear();
    exists = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[8192];
    while (ok) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        else text.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    exists = ok;
    mode = st.st_mode & 07777;
    return ok;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and any missing parents, private to the user.
void MakeFolders(const std::string& folder) {
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
    }
}

int OpenTemporary(const std::string& tmp, const std::string& folder) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(tmp.c_str(), flags, 0666);
    if (fd < 0 && errno == ENOENT) {
        MakeFolders(folder);
        fd = open(tmp.c_str(), flags, 0666);
    }
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Writes text to "<target>.tmp", flushes it to the disk and renames it over target.
bool ReplaceFile(const std::string& target, const std::string& text, bool keepMode, mode_t mode) {
    std::string folder = FolderOf(target);
    std::string tmp = target + ".tmp";
    int fd = OpenTemporary(tmp, folder);
    if (fd < 0) return false;
    if (keepMode) fchmod(fd, mode);
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

// The file a link points to is the one to replace, so that the link stays.
std::string ResolveLink(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

}  // namespace

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    if (path.empty()) return false;
    std::string target = ResolveLink(path);
    std::string text;
    bool exists = false;
    mode_t mode = 0;
    if (!ReadWholeFile(target, text, exists, mode)) return false;
    std::string updated = WithKey(text, "[" + section + "]", key, value);
    return ReplaceFile(target, updated, exists, mode);
}

AppSettings::AppSettings() : fontFace("Lucida Console"), fontSize(12), nTextblocks(250) {}

AppSettings::~AppSettings() = default;

void AppSettings::ReadSettings() {
    std::string path = GetSettingsPath();
    if (path.empty()) return;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    Section section = Section::None;
    std::string line;
    while (ReadPiece(file, line)) {
        if (line.back() == '\n') line.pop_back();
        ApplyLine(*this, section, line);
    }
    std::fclose(file);
}

ConnectionInfo AppSettings::GetDefaultConnection() const { return defaultConnection; }

void AppSettings::SetDefaultConnection(ConnectionInfo connection) {
    defaultConnection = connection;
    std::string text = FormatConnection(defaultConnection);
    // A line end in the host name would add lines of its own to the file: it is written without them.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    WriteProfileString(GetSettingsPath(), "Connections", "Default", text);
}

std::string AppSettings::GetSettingsPath() const {
    std::string folder = plat::AppDataFolder();
    if (folder.empty()) return {};
    return folder + "/pelorin.ini";
}

bool AppSettings::ParseConnection(const std::string& value, ConnectionInfo& connection) const {
    std::string host, port;
    if (!SplitAt(value, '|', host, port)) return false;
    connection.host = host;
    connection.port = atoiText(port.c_str());
    return true;
}

std::string AppSettings::FormatConnection(const ConnectionInfo& connection) const {
    char text[CONNECTION_TEXT];
    std::snprintf(text, sizeof text, "%s|%d", connection.host.c_str(), connection.port);
    return text;
}

bool SplitAt(const std::string& text, char separator, std::string& key, std::string& value) {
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
        if (value < LIMIT) value = value * 10 + (*p - '0');
    }
    if (value > LIMIT) value = LIMIT;
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string ConfigFolderFromEnv() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config";
    const passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir) + "/.config";
    return {};
}
