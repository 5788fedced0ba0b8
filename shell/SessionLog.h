// The session log: the host's data bytes, after the telnet filter, appended to a file the user chose.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A log is open from the choice of its file until it is stopped; it begins (its header line is
// written) with a connection, and only a log that has begun takes data. The file is opened for
// appending, held by this program alone, and never emptied.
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
    // The header line "pelorin session log YYYY-MM-DD HH:MM:SS HOST port PORT" in local time, ended by
    // CR LF. False, with the reason, when it cannot be written; the log is closed then.
    bool Begin(const std::string& host, int port, std::string& reason);
    // Appends data of a log that has begun, flushed at once; nothing otherwise. False, with the
    // reason, when the write failed; the log is closed then.
    bool Write(const std::uint8_t* data, int n, std::string& reason);
    void Close();

    bool IsOpen() const { return file != nullptr; }
    bool Begun() const { return begun; }
    const std::string& Path() const { return path; }  // the last file opened, also after it closed

private:
    bool Append(const char* data, std::size_t n, std::string& reason);

    std::FILE* file = nullptr;
    bool begun = false;
    std::string path;
};
