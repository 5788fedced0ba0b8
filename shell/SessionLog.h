// The session log: the host's data bytes, after the telnet filter, appended to a file the user chose.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

// The log's name with its fields filled in: &Y, &M and &D the date, &T the time (HHMMSS), &H the host,
// &P the port, && a lone "&"; any other "&" stays. Characters a file name may not hold become "_" in
// the values.
std::string LogFileName(const std::string& name, const std::tm& when, const std::string& host, int port);
// Whether the name holds a field that LogFileName fills (&Y, &M, &D, &T, &H or &P).
bool HasLogFields(const std::string& name);

// A log is on from the choice of its file until it is stopped; it begins (its header line is written)
// with a connection, and only a log that has begun takes data. The file is opened for appending, held
// by this program alone, and never emptied. A name whose fields wait for a connection is held, not
// yet opened, until the log begins.
class SessionLog {
public:
    SessionLog() = default;
    ~SessionLog();  // closes the file
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Closes a log that is open, then opens path, creating the file when it does not exist; a link is
    // followed to the file the user means. False, with the reason, when it cannot be opened, is no
    // plain file (a folder, a device, a pipe) or is another program's log.
    bool Open(const std::string& path, std::string& reason);
    // Closes a log that is open, then holds name, its fields to be filled when the log begins.
    void Await(const std::string& name);
    // The header line "pelorin session log YYYY-MM-DD HH:MM:SS HOST port PORT" in local time, ended by
    // CR LF, on a line of its own: after a CR LF when the file does not end with a line feed. False,
    // with the reason, when it cannot be written; the log is closed then.
    bool Begin(const std::string& host, int port, std::string& reason);
    // Appends data of a log that has begun, flushed at once; nothing otherwise. False, with the
    // reason, when the write failed; the log is closed then.
    bool Write(const std::uint8_t* data, int n, std::string& reason);
    // Closes the file; in the text mode a line still being printed is written first, with its CR LF.
    void Close();
    // How the data is written from the next Open on: every line after "[YYYY-MM-DD HH:MM:SS.mmm] ",
    // the moment it began; and as the bytes came (raw) or as the lines were printed (text: carriage
    // returns, backspaces and tabs applied, other control bytes left out).
    void Format(bool stamps, bool text);
    std::function<std::chrono::system_clock::time_point()> clock = std::chrono::system_clock::now;

    bool IsOpen() const { return file != nullptr; }
    bool Awaiting() const { return !awaited.empty(); }     // a name held for the connection
    bool On() const { return IsOpen() || Awaiting(); }     // from the choice of the file to the end
    bool Begun() const { return begun; }
    const std::string& Awaited() const { return awaited; }
    // The last file opened, also after it closed, or the name held.
    const std::string& Path() const { return path; }

private:
    bool Append(const char* data, std::size_t n, std::string& reason);
    std::string Stamp() const;
    bool EndsWithLineFeed() const;                // the file is empty or its last byte is a line feed
    void Take(std::uint8_t c, std::string& out);  // one byte, into what is to be written
    void PrintAt(char c, std::string& out);       // text mode: a character at the column
    void EndLine(std::string& out);               // text mode: the line as printed, and a new one

    bool stamps = false;
    bool text = false;
    bool lineStart = true;  // the next byte begins a line
    std::string lineStamp;  // text mode: the stamp of the line being printed
    std::string printed;    // text mode: the line as printed so far
    std::size_t column = 0;

    std::FILE* file = nullptr;
    bool begun = false;
    std::string path;
    std::string awaited;
};
