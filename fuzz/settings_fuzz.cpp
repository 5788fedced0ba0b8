// Fuzz target for the settings file: read any file, write a default connection into it, read it back.
//
// Input: byte 0 is the host's length h (up to 255), the next h bytes the host, the next 4 bytes the
// port (little-endian), and the rest the settings file. After the write, a fresh reader must find the
// connection as the writer formats it (unless the file has a line the reader skips for its length),
// and every line of the file other than the Default lines of [Connections] sections must be as it was.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "settings/AppSettings.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/WholeFile.h"

namespace {

using fuzzsupport::Fail;
using fuzzsupport::Require;

constexpr std::size_t CONNECTION_TEXT = 255;  // longest connection text the writer makes

std::string Path() { return fuzzsupport::Get().config + "/pelorin.ini"; }

void WriteFile(const std::string& text) {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail("cannot write the settings file");
}

std::string ReadFile() { return ReadWholeFile(Path()); }

// Lines without their line ends: a line feed, and a carriage return directly before it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

bool StartsNoCase(const std::string& line, const std::string& word) {
    if (line.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char a = line[i], b = word[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The lines that are not the key Default (compared without case, up to the first equals sign) of a
// section opened by a line that begins with "[Connections]"; sets hadSection when one was seen.
std::vector<std::string> OtherLines(const std::vector<std::string>& lines, bool& hadSection) {
    std::vector<std::string> kept;
    bool inConnections = false;
    hadSection = false;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '[') {
            inConnections = StartsNoCase(line, "[Connections]");
            hadSection = hadSection || inConnections;
        } else if (inConnections) {
            const std::string key = line.substr(0, line.find('='));
            if (key.size() == 7 && StartsNoCase(key, "Default")) continue;
        }
        kept.push_back(line);
    }
    return kept;
}

// The connection as it reads back: the writer's "%s|%d" text of at most 255 characters, without
// carriage returns and line feeds, split at its first bar. False when the cut removed the bar.
bool ReadsBackAs(const ConnectionInfo& c, ConnectionInfo& back) {
    std::string text = c.host.substr(0, c.host.find('\0')) + "|" + std::to_string(c.port);
    text = text.substr(0, CONNECTION_TEXT);
    std::string clean;
    for (char ch : text)
        if (ch != '\r' && ch != '\n') clean += ch;
    const std::size_t bar = clean.find('|');
    if (bar == std::string::npos) return false;
    back.host = clean.substr(0, bar);
    back.port = fuzzsupport::ReadNumber(clean.substr(bar + 1));
    return true;
}

// The reader skips a line longer than 64 KiB, the profile writer (like the Windows one) takes it as a
// line; where such a line is a section header the two can disagree, so such files are left out of the
// read-back comparison.
bool HasLongLine(const std::string& text) {
    for (const std::string& line : Lines(text))
        if (line.size() > 64 * 1024) return true;
    return false;
}

// The lines for a report, each cut to 60 characters, non-printable bytes in hexadecimal.
std::string Show(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        s += "[";
        for (std::size_t i = 0; i < l.size() && i < 60; ++i) {
            const unsigned char ch = static_cast<unsigned char>(l[i]);
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", ch);
            s += ch >= 32 && ch < 127 ? std::string(1, static_cast<char>(ch)) : std::string(hex);
        }
        s += l.size() > 60 ? "...]\n" : "]\n";
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::size_t hostLen = data[0] < size - 5 ? data[0] : size - 5;
    ConnectionInfo c;
    c.host.assign(reinterpret_cast<const char*>(data + 1), hostLen);
    std::uint32_t port = 0;
    std::memcpy(&port, data + 1 + hostLen, 4);
    c.port = static_cast<int>(port);
    const std::string file(reinterpret_cast<const char*>(data + 5 + hostLen), size - 5 - hostLen);

    fake::ResetRecorder();
    fake::Rec().appDataFolder = fuzzsupport::Get().config;
    WriteFile(file);
    AppSettings s;
    s.ReadSettings();
    Require(s.nTextblocks >= 5 && s.nTextblocks <= 250, "nTextblocks " + std::to_string(s.nTextblocks));
    s.SetDefaultConnection(c);
    Require(s.defaultConnection.host == c.host && s.defaultConnection.port == c.port, "the connection in memory");

    AppSettings again;
    again.ReadSettings();
    ConnectionInfo back;
    if (ReadsBackAs(c, back) && !HasLongLine(file)) {
        Require(again.defaultConnection.host == back.host && again.defaultConnection.port == back.port,
                "Default reads back as [" + again.defaultConnection.host + "|" +
                    std::to_string(again.defaultConnection.port) + "], not [" + back.host + "|" +
                    std::to_string(back.port) + "]");
    }
    const std::string written = ReadFile();
    bool before = false, after = false;
    const std::vector<std::string> oldLines = OtherLines(Lines(file), before);
    std::vector<std::string> newLines = OtherLines(Lines(written), after);
    Require(after, "no [Connections] section after the write");
    // Without a section the writer appends one at the end of the file.
    if (!before) {
        Require(!newLines.empty() && newLines.back() == "[Connections]", "the new section is not at the end");
        newLines.pop_back();
    }
    Require(oldLines == newLines, "other lines changed:\n" + Show(oldLines) + "--- became ---\n" + Show(newLines));
    return 0;
}
