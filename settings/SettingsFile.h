// The settings file as a whole: read in one piece, and replaced atomically so that it is never left half
// written.
#pragma once

#include <string>

// The line end of a file that has none yet: the platform's own.
#ifdef _WIN32
constexpr const char* NEW_FILE_LINE_END = "\r\n";
#else
constexpr const char* NEW_FILE_LINE_END = "\n";
#endif

struct FileContents {
    bool exists = false;  // false for a missing file, which reads as empty
    std::string text;
    unsigned mode = 0;    // permission bits of an existing file, where the platform has them
};

// The file a path names, after links; the path itself when it is no link.
std::string FileBehindLinks(const std::string& path);
// The whole file, byte for byte. False when it exists but cannot be read whole, or is no plain file.
bool ReadFileContents(const std::string& path, FileContents& contents);
// Writes text to "<path>.tmp" in the same folder (making missing folders), flushes it to the disk and
// puts it in place of path, replacing an existing file; an existing file's permissions go to the new
// one. On any failure the old file stays as it was and the temporary file is removed.
bool ReplaceFileContents(const std::string& path, const std::string& text, const FileContents& old);
