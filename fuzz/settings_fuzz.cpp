// Fuzz target for the settings file: any file read, values written back into it by every writer the
// program has (the default connection and its TLS flag in [Connections], the font size in [Options],
// trusted certificates in [Certificates]), then read again. The second reading must give every value
// of the first, [Macros] and every option included, but for the values written, which must read back
// as written; every line of the file that holds no written key must stay as it was, in its order,
// and a section written into that the file lacked comes at its end.
//
// Input: byte 0 says which writes are made: bit 0 the default connection (bit 4 its TLS flag), bit 1
// the font size, bit 2 a certificate, bit 3 a second certificate. Then byte h and h bytes of the
// connection's host, 4 bytes of its port, 4 bytes of the font size (little-endian), byte p and p
// bytes of the certificate's host (as the letters of host names), 2 bytes of its port, 32 bytes of
// its digest; the rest is the file. Fields past the end of the input are empty or 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "net/TrustDecision.h"
#include "settings/AppSettings.h"
#include "tests/support/WholeFile.h"

namespace {

using fuzzsupport::Fail;

std::string Path() { return fuzzsupport::Get().config + "/pelorin.ini"; }

// Lines without their line ends: a line feed, and a carriage return directly before it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        const std::size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

// A key written into a section, as the reader and the writer find both: the header compared without
// case over its own length, the key without case over the whole part before the equals sign.
struct Written {
    std::string header;  // "[Options]"
    std::string key;
};

bool Matches(const std::string& line, const std::string& word) { return MatchSection(line, word); }

bool IsWrittenKey(const std::string& section, const std::string& line, const std::vector<Written>& written) {
    const std::string key = line.substr(0, line.find('='));
    for (const Written& w : written)
        if (w.header == section && key.size() == w.key.size() && Matches(key, w.key)) return true;
    return false;
}

// The lines that hold no written key; appended are the written sections the file lacked (which the
// writer adds at its end), as the expected tail of the new file.
std::vector<std::string> OtherLines(const std::vector<std::string>& lines, const std::vector<Written>& written) {
    std::vector<std::string> kept;
    std::string section;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '[') {
            section.clear();
            for (const Written& w : written)
                if (Matches(line, w.header)) section = w.header;
        } else if (!line.empty() && !section.empty() && IsWrittenKey(section, line, written)) {
            continue;
        }
        kept.push_back(line);
    }
    return kept;
}

bool HasSection(const std::vector<std::string>& lines, const std::string& header) {
    for (const std::string& line : lines)
        if (!line.empty() && line[0] == '[' && Matches(line, header)) return true;
    return false;
}

// The first value in which two readings differ; empty when none does.
std::string Difference(const AppSettings& a, const AppSettings& b) {
    auto n = [](const char* what, long long x, long long y) {
        return x == y ? std::string() : std::string(what) + " " + std::to_string(x) + " and " + std::to_string(y);
    };
    auto t = [](const char* what, const std::string& x, const std::string& y) {
        return x == y ? std::string() : std::string(what) + " [" + x + "] and [" + y + "]";
    };
    for (const std::string& d :
         {t("FontFace", a.fontFace, b.fontFace), n("FontSize", a.fontSize, b.fontSize),
          n("NTextblocks", a.nTextblocks, b.nTextblocks), t("Default host", a.defaultConnection.host, b.defaultConnection.host),
          n("Default port", a.defaultConnection.port, b.defaultConnection.port),
          n("DefaultTLS", a.defaultConnection.tls, b.defaultConnection.tls), n("ConfirmPaste", a.confirmPaste, b.confirmPaste),
          n("ReadNewLines", a.readNewLines, b.readNewLines), n("ConnectTimeout", a.connectTimeout, b.connectTimeout),
          n("KeepAlive", a.keepAlive, b.keepAlive), n("AutoReconnect", a.autoReconnect, b.autoReconnect),
          n("PasteMode", static_cast<int>(a.pasteMode), static_cast<int>(b.pasteMode)),
          n("PasteQuiet", a.pasteQuiet, b.pasteQuiet), n("PasteWait", a.pasteWait, b.pasteWait),
          n("PasteDelay", a.pasteDelay, b.pasteDelay), n("LogTimestamps", a.logTimestamps, b.logTimestamps),
          n("LogMode", a.logText, b.logText), t("CAFile", a.caFile, b.caFile),
          n("the DefaultTLS key", a.defaultTlsKey, b.defaultTlsKey)})
        if (!d.empty()) return d;
    for (const auto* maps : {&a.macros, &a.certificates}) {
        const auto& x = *maps;
        const auto& y = maps == &a.macros ? b.macros : b.certificates;
        const char* what = maps == &a.macros ? "[Macros]" : "[Certificates]";
        for (const auto& [key, value] : x) {
            const auto it = y.find(key);
            if (it == y.end()) return std::string(what) + " " + key + " only in the first";
            if (it->second != value) return std::string(what) + " " + key + " [" + value + "] and [" + it->second + "]";
        }
        if (x.size() != y.size()) return std::string(what) + " keys only in the second";
    }
    return {};
}

void CheckBounds(const AppSettings& s) {
    if (s.nTextblocks < 5 || s.nTextblocks > 250) Fail("NTextblocks " + std::to_string(s.nTextblocks));
    if (s.connectTimeout < 1 || s.connectTimeout > 3600) Fail("ConnectTimeout " + std::to_string(s.connectTimeout));
    if (s.keepAlive < 0 || s.keepAlive > 86400) Fail("KeepAlive " + std::to_string(s.keepAlive));
    if (s.pasteQuiet < 0 || s.pasteQuiet > 60000 || s.pasteWait < 1 || s.pasteWait > 60000 || s.pasteDelay < 0 ||
        s.pasteDelay > 60000)
        Fail("a pace out of its bounds");
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        text += two;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t at = 1;
    auto byte = [&]() -> std::uint32_t { return at < size ? data[at++] : 0; };
    auto bytes = [&](std::size_t n) {
        const std::size_t take = std::min(n, size - std::min(at, size));
        std::string s(reinterpret_cast<const char*>(data + std::min(at, size)), take);
        at += take;
        return s;
    };
    auto number = [&](int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= byte() << (8 * i);
        return v;
    };
    const int writes = data[0];
    ConnectionInfo connection;
    connection.host = bytes(byte());
    connection.port = static_cast<int>(number(4));
    connection.tls = (writes & 16) != 0;
    const int fontSize = static_cast<int>(number(4));
    std::string pinHost = bytes(byte());
    for (char& c : pinHost) c = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:%"[static_cast<unsigned char>(c) % 66];
    const int pinPort = static_cast<int>(number(2));
    const std::string fingerprint = "SHA256:" + Hex(bytes(32));
    const std::string file = bytes(size);

    fake::ResetRecorder();
    fake::Rec().appDataFolder = fuzzsupport::Get().config;
    if (!WriteWholeFile(Path(), file)) Fail("cannot write the settings file");
    AppSettings first;
    first.ReadSettings();
    CheckBounds(first);

    AppSettings expected = first;
    AppSettings s = first;
    std::vector<Written> written;
    if (writes & 1) {
        s.SetDefaultConnection(connection);
        std::string host = connection.host;
        std::erase_if(host, [](char c) { return c == '\r' || c == '\n'; });
        expected.defaultConnection = ConnectionInfo{host, connection.port, first.defaultConnection.tls};
        written.push_back({"[Connections]", "Default"});
        if (connection.tls || first.defaultTlsKey) {
            expected.defaultConnection.tls = connection.tls;
            expected.defaultTlsKey = true;
            written.push_back({"[Connections]", "DefaultTLS"});
        }
    }
    if (writes & 2) {
        s.SetFontSize(fontSize);
        expected.fontSize = fontSize;
        written.push_back({"[Options]", "FontSize"});
    }
    for (int pin = 0; pin < 2; ++pin) {
        if (!(writes & (4 << pin))) continue;
        const std::string key = PinKey(pinHost + (pin == 0 ? "" : "x"), pinPort);
        s.PinCertificate(key, fingerprint);
        expected.certificates[LowerCase(key)] = fingerprint;
        written.push_back({"[Certificates]", key});
    }

    AppSettings again;
    again.ReadSettings();
    const std::string difference = Difference(expected, again);
    if (!difference.empty()) Fail("read again, " + difference + " differ (expected, then read)");

    const std::vector<std::string> oldLines = Lines(file);
    const std::vector<std::string> newLines = Lines(ReadWholeFile(Path()));
    std::vector<std::string> wanted = OtherLines(oldLines, written);
    std::vector<std::string> added;
    for (const Written& w : written)
        if (!HasSection(oldLines, w.header) && std::find(added.begin(), added.end(), w.header) == added.end())
            added.push_back(w.header);
    wanted.insert(wanted.end(), added.begin(), added.end());
    const std::vector<std::string> kept = OtherLines(newLines, written);
    if (kept != wanted) Fail("the lines that hold no written key changed");
    return 0;
}
