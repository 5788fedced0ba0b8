// The settings file as a whole: opened only as a plain file, read in one piece, and replaced atomically so
// that it is never left half written.
#pragma once

#include <cstdio>
#include <string>

// The line end of a file that has none yet: the platform's own.
#ifdef _WIN32
constexpr const char* NEW_FILE_LINE_END = "\r\n";
#else
constexpr const char* NEW_FILE_LINE_END = "\n";
#endif

struct FileContents {
    bool exists = false;    // false for a missing file, which reads as empty
    std::string text;
    unsigned mode = 0;      // permission bits of an existing file, where the platform has them
    bool readOnly = false;  // no write bit for the owner (the read-only attribute on Windows)
};

// The file opened for reading in binary when it is a plain file; null for anything else (a pipe, a
// device, a folder), without waiting on it.
std::FILE* OpenPlainFile(const std::string& path);
// The file that path names once its links are followed (path itself when it is no link). False, with
// the reason, when a link leads nowhere a file can be made: its target's folder does not exist.
bool FileBehindLinks(const std::string& path, std::string& target, std::string& reason);
// The whole file, byte for byte. False, with the reason, when it exists but is no plain file or cannot
// be read whole.
bool ReadFileContents(const std::string& path, FileContents& contents, std::string& reason);
// Writes text to a new temporary file of a name of its own in path's folder (making missing folders),
// flushes it to the disk and puts it in place of path, replacing an existing file; an existing file's
// permissions go to the new one. On any failure the old file stays as it was, the temporary file is
// removed and the reason given.
bool ReplaceFileContents(const std::string& path, const std::string& text, const FileContents& old,
                         std::string& reason);
