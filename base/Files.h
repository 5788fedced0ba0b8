// The file opener: every file the programs write or read is opened here, under the same rules on every
// platform.
#pragma once

#include <cstdio>
#include <string>

// How a file is opened. Only a plain file is ever taken (no folder, device, pipe or socket), the open
// never waits, and a file that is made gets the user's permissions.
enum class FileMode {
    Read,       // an existing file, from its start
    Append,     // made when missing, held by this program alone, written at its end (a log)
    Fresh,      // made when missing, held by this program alone, then emptied; text, with the
                // platform's line ends (a log of lines)
    CreateNew,  // a new file; refused when anything has the name already (a temporary file)
};

// Whether a symbolic link (a reparse point on Windows) as the file's name is followed to the file it
// names or refused.
enum class FileLinks { Follow, Refuse };

// The stream of the opened file, or null with the refusal in words in reason; errno then holds the
// cause (ENOENT for a missing file, EEXIST for a taken name, EINVAL for no plain file, ELOOP for a
// refused link, EWOULDBLOCK for a file another program holds).
std::FILE* OpenFileAs(const std::string& path, FileMode mode, FileLinks links, std::string& reason);
// Whether the opened file has no write permission for its owner (the read-only attribute on Windows).
bool IsReadOnly(std::FILE* file);
// The size of the opened file and the time it was last written (in the system's finest unit), by which
// a change of the file is told; false when the system does not say.
struct FileStamp {
    long long size = -1;
    long long written = 0;
    bool operator==(const FileStamp& other) const { return size == other.size && written == other.written; }
};
bool StampOf(std::FILE* file, FileStamp& stamp);
// Puts text in place of the file at path, never leaving it half written: a new temporary file beside
// the file (its folder made when missing, each new folder private to the user) is written, flushed to
// the disk and renamed over it; the old file's permissions go to the new one. With FileLinks::Follow a
// link keeps pointing at the file it names, which is the one replaced (and made, when the link leads to
// a file not there yet); with Refuse a link is not replaced. Only a plain file is replaced: a folder, a
// device, a pipe or a socket at path (or where the link leads) is refused as "not a plain file". On any
// failure the old file stays as it was, the temporary file is removed and the reason given.
bool ReplaceWholeFile(const std::string& path, const std::string& text, FileLinks links, std::string& reason);

// A file read whole, within a bound.
// Reads the plain file at path (a link followed to it) whole into text when it holds at most limit
// bytes. Its size is taken from the opened file before anything is read: a larger file is refused
// unread, and one that grows past the limit while it is read is refused too; both return false with size
// above the limit and reason empty. Every other refusal returns false with its words in reason.
bool ReadFileWithin(const std::string& path, long long limit, std::string& text, long long& size,
                    std::string& reason);
