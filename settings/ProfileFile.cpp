// The settings file's own profile-string writer: one key of one section replaced, every other byte kept.
#include "settings/ProfileFile.h"

#include <vector>

#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"
#include "base/Files.h"
#include "base/DebugLog.h"

namespace {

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

// The line end the file already uses; the platform's own for a file that has none.
std::string FileLineEnd(const std::string& text) {
    std::size_t lf = text.find('\n');
    if (lf == std::string::npos) return NEW_FILE_LINE_END;
    return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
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

}  // namespace

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    std::string reason;
    return WriteProfileStrings(path, section, {{key, value}}, reason);
}

bool WriteProfileStrings(const std::string& path, const std::string& section, const std::vector<ProfileEntry>& entries,
                         std::string& reason) {
    reason.clear();
    if (path.empty()) {
        reason = "no settings folder";
        return false;
    }
    FileContents old;
    bool saved = ReadFileContents(path, old, reason);
    if (saved && old.readOnly) {
        LogPrintf("Settings not saved: %s is read-only", path.c_str());
        reason = "read-only";
        return false;
    }
    std::string text = old.text;
    for (const ProfileEntry& entry : entries) text = WithKey(text, "[" + section + "]", entry.key, entry.value);
    saved = saved && ReplaceWholeFile(path, text, FileLinks::Follow, reason);
    if (!saved) LogPrintf("Settings not saved: %s (%s)", path.c_str(), reason.c_str());
    return saved;
}
