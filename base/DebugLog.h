// The debug log "pelorin.log": printf-style lines, written and flushed at once while the level is above 0.
#pragma once

#include <cstdarg>
#include <cstdio>

class DebugLog {
public:
    DebugLog();
    virtual ~DebugLog();

    void LogPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VLogPrintf(const char* format, std::va_list args);
    // Creates or empties "pelorin.log" in the current folder, never through a link; logFile is null
    // when that fails, and when the name is a link, no plain file, or the log of another pelorin
    // running in the same folder.
    void OpenFile();

    std::FILE* logFile;
    int level;
};

extern DebugLog debugLog;

// One line to the debug log; the call the whole program uses.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
