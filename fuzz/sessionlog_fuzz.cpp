// Fuzz target for the session log: the fields of its file's name, its raw and text modes, and a name
// with fields chosen before the connection it logs.
//
// Input: byte 0 picks the part (bits 0 and 1) and the time stamps (bit 2).
//   0  the name's fields: bytes 1 to 6 the date and time, byte 7 the host's length h, then the host,
//      4 bytes of port (little-endian), and the rest the name. It must be filled in as the rules say:
//      &Y, &M, &D, &T, &H, &P and && replaced, any other "&" kept, and in a field's value the
//      characters no file name may hold (and control characters) as "_".
//   1, 2  the raw or the text mode: the rest is pieces of host data, each written in one call: a byte
//      c below 128 and then c + 1 bytes, or a byte c from 128 on and one byte that stands
//      ((c - 128) + 1) * 256 times. Raw, the file is the header and the bytes (after a stamp at each
//      line's start). Text, every line ends in CR LF, holds no control character and no trailing
//      blank and at most 64 KiB of columns; where the host sent no carriage return, backspace or tab,
//      the lines are the host's lines with control characters left out.
//   3  through the application: the rest is a name, chosen while not connected; a host and a port of
//      the connection made afterwards come from its first bytes. The log's file must be the name
//      filled in with that connection, and its header must name it.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "shell/SessionLog.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/WholeFile.h"

namespace {

using fuzzsupport::Fail;

constexpr std::size_t LINE_COLUMNS = 64 * 1024;
constexpr std::size_t DATA_LIMIT = 1 << 20;  // the most host data one input writes
const std::string HEADER = "pelorin session log ";

std::string Folder() { return fuzzsupport::Get().dir + "/logs"; }

void EmptyFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    std::filesystem::create_directory(Folder(), ec);
}

std::string Safe(const std::string& value) {
    std::string out;
    for (char c : value) {
        const bool bad = static_cast<unsigned char>(c) < 32 || std::string(":%/\\*?\"<>|").find(c) != std::string::npos;
        out += bad ? '_' : c;
    }
    return out;
}

std::string Two(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// The name with its fields filled in, by the rules as the user reads them.
std::string Filled(const std::string& name, const std::tm& t, const std::string& host, int port) {
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] != '&' || i + 1 == name.size()) {
            out += name[i++];
            continue;
        }
        const char f = name[i + 1];
        std::string value;
        if (f == 'Y') value = std::to_string(t.tm_year + 1900);
        else if (f == 'M') value = Two(t.tm_mon + 1);
        else if (f == 'D') value = Two(t.tm_mday);
        else if (f == 'T') value = Two(t.tm_hour) + Two(t.tm_min) + Two(t.tm_sec);
        else if (f == 'H') value = host;
        else if (f == 'P') value = std::to_string(port);
        else if (f == '&') value = "&";
        else {
            out += name[i++];
            continue;
        }
        out += f == '&' ? value : Safe(value);
        i += 2;
    }
    return out;
}

void Names(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return;
    std::tm t{};
    t.tm_year = data[1] * 4 + (data[2] & 3) - 100;
    t.tm_mon = data[2] % 12;
    t.tm_mday = 1 + data[3] % 31;
    t.tm_hour = data[4] % 24;
    t.tm_min = data[5] % 60;
    t.tm_sec = data[6] % 61;
    std::size_t at = 8;
    const std::size_t h = std::min<std::size_t>(data[7], size - at);
    const std::string host(reinterpret_cast<const char*>(data + at), h);
    at += h;
    std::uint32_t port = 0;
    for (int i = 0; i < 4 && at < size; ++i) port |= static_cast<std::uint32_t>(data[at++]) << (8 * i);
    const std::string name(reinterpret_cast<const char*>(data + at), size - at);
    const std::string got = LogFileName(name, t, host, static_cast<int>(port));
    if (got != Filled(name, t, host, static_cast<int>(port))) Fail("the name is filled in as [" + got + "]");
}

// The pieces of host data the input describes, at most DATA_LIMIT bytes in all.
std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces;
    std::size_t total = 0;
    for (std::size_t at = 0; at < size && total < DATA_LIMIT;) {
        const int c = data[at++];
        std::string piece;
        if (c < 128) {
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(c) + 1, size - at);
            piece.assign(reinterpret_cast<const char*>(data + at), n);
            at += n;
        } else if (at < size) {
            piece.assign(static_cast<std::size_t>(c - 127) * 256, static_cast<char>(data[at++]));
        }
        total += piece.size();
        pieces.push_back(piece);
    }
    return pieces;
}

std::string StampAt(std::time_t when) {
    char text[40];
    std::strftime(text, sizeof text, "[%Y-%m-%d %H:%M:%S.250] ", std::localtime(&when));
    return text;
}

// The file after its header, which must name the host and the port.
std::string AfterHeader(const std::string& file, const std::string& host, int port) {
    const std::size_t end = file.find("\r\n");
    const std::string tail = " " + host + " port " + std::to_string(port);
    if (end == std::string::npos || file.compare(0, HEADER.size(), HEADER) != 0 ||
        end != HEADER.size() + 19 + tail.size() || file.compare(HEADER.size() + 19, tail.size(), tail) != 0)
        Fail("the header [" + file.substr(0, std::min<std::size_t>(end, 200)) + "]");
    return file.substr(end + 2);
}

bool Printable(unsigned char c) { return c >= 32 && c != 127; }

// Writes the pieces in the raw or the text mode and checks the file.
void Modes(const std::uint8_t* data, std::size_t size, bool text, bool stamps) {
    const std::vector<std::string> pieces = Pieces(data, size);
    const std::string path = Folder() + "/modes.log";
    std::string reason;
    constexpr std::time_t when = 1800000000;  // a fixed moment: every stamp is the same
    SessionLog log;
    log.clock = [] { return std::chrono::system_clock::from_time_t(when) + std::chrono::milliseconds(250); };
    log.Format(stamps, text);
    if (!log.Open(path, reason) || !log.Begin("host.example", 992, reason)) Fail("the log does not open: " + reason);
    std::string all;
    for (const std::string& p : pieces) {
        if (!log.Write(reinterpret_cast<const std::uint8_t*>(p.data()), static_cast<int>(p.size()), reason))
            Fail("a write failed: " + reason);
        all += p;
    }
    log.Close();
    const std::string body = AfterHeader(ReadWholeFile(path), "host.example", 992);
    const std::string stamp = stamps ? StampAt(when) : "";
    if (!text) {
        std::string expected;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i == 0 || all[i - 1] == '\n') expected += stamp;
            expected += all[i];
        }
        if (body != expected) Fail("the raw log is not the bytes as they came");
        return;
    }
    // Every line after its stamp: printable, no trailing blank but in the last one (the line still
    // being printed, which may be written as it stands), within the bound.
    std::size_t from = 0;
    while (from < body.size()) {
        const std::size_t end = body.find("\r\n", from);
        const bool last = end == std::string::npos;
        const std::string line = body.substr(from, (last ? body.size() : end) - from);
        from = last ? body.size() : end + 2;
        if (line.compare(0, stamp.size(), stamp) != 0) Fail("a line without its stamp");
        const std::string printed = line.substr(stamp.size());
        for (unsigned char c : printed)
            if (!Printable(c)) Fail("a control character in a line of the text log");
        if (!last && !printed.empty() && printed.back() == ' ') Fail("a trailing blank in a line of the text log");
        if (printed.size() > LINE_COLUMNS)
            Fail("a line of " + std::to_string(printed.size()) + " columns in the text log");
    }
    // Without carriage returns, backspaces and tabs, and with no line beyond the bound, the lines are
    // the host's, printable characters only.
    if (all.find_first_of(std::string("\r\b\t", 3)) != std::string::npos) return;
    std::size_t columns = 0;
    for (char c : all) {
        columns = c == '\n' ? 0 : columns + (Printable(static_cast<unsigned char>(c)) ? 1 : 0);
        if (columns > LINE_COLUMNS) return;
    }
    std::string expected, printed;
    auto trimmed = [&printed] { return printed.substr(0, printed.find_last_not_of(' ') + 1); };
    for (char c : all) {
        if (c == '\n') {
            expected += stamp + trimmed() + "\r\n";
            printed.clear();
        } else if (Printable(static_cast<unsigned char>(c))) {
            printed += c;
        }
    }
    // The line still being printed at the close: as it stands, or ended as any other line is (and
    // nothing for a line of blanks).
    const std::string asItStands = expected + (printed.empty() ? "" : stamp + printed);
    const std::string ended = expected + (trimmed().empty() ? "" : stamp + trimmed() + "\r\n");
    if (body != asItStands && body != ended) Fail("the text log is not the host's lines");
}

// A name chosen while not connected is filled in with the connection the log begins with.
void ThroughTheApplication(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    const char hosts[][16] = {"host.example", "10.0.0.1", "::1", "fe80::1%eth0"};
    const std::string host = hosts[data[0] % 4];
    const int port = 1 + (data[1] | (data[2] << 8)) % 65535;
    std::string name(reinterpret_cast<const char*>(data + 3), size - 3);
    for (char& c : name)
        if (c == '/' || c == 0) c = '_';
    fuzzsupport::FreshApp();
    const std::time_t before = std::time(nullptr);
    fake::App().StartSessionLog(Folder() + "/" + name);
    fake::App().connection.hostName = host;
    fake::App().connection.hostPort = port;
    MemoryPeer peer;
    peer.Connect(fake::App().connection);
    peer.Deliver("ok\r\n");
    const std::time_t after = std::time(nullptr);
    const bool begun = fake::App().sessionLog.Begun();
    fake::App().StopSessionLog();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) files.push_back(entry.path().filename().string());
    if (!begun) {
        // Only a file that cannot be opened keeps a log from beginning, and a box says so.
        if (fake::Rec().boxes.empty()) Fail("no log and no box");
        return;
    }
    const std::string atBefore = Filled(name, *std::localtime(&before), host, port);
    const std::string atAfter = Filled(name, *std::localtime(&after), host, port);
    if (files.size() != 1 || (files[0] != atBefore && files[0] != atAfter))
        Fail("the log went to [" + (files.empty() ? std::string() : files[0]) + "], not [" + atAfter + "]");
    if (AfterHeader(ReadWholeFile(Folder() + "/" + files[0]), host, port) != "ok\r\n") Fail("the log's data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    EmptyFolder();
    switch (data[0] & 3) {
    case 0: Names(data, size); break;
    case 1: Modes(data + 1, size - 1, false, (data[0] & 4) != 0); break;
    case 2: Modes(data + 1, size - 1, true, (data[0] & 4) != 0); break;
    default: ThroughTheApplication(data + 1, size - 1); break;
    }
    return 0;
}
