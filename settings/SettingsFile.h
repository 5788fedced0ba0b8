// The settings file as a whole: read in one piece through the file opener, which also replaces it.
#pragma once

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
    bool readOnly = false;  // no write bit for the owner (the read-only attribute on Windows)
};

// The whole file, byte for byte, a link followed. False, with the reason, when it exists but is no
// plain file or cannot be read whole.
bool ReadFileContents(const std::string& path, FileContents& contents, std::string& reason);
