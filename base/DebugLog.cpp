// The debug log: one flushed line per call while the level is above 0, else nothing at all.
#include "base/DebugLog.h"

#include <cstring>

#include "base/Files.h"
#include "base/Platform.h"

namespace {
constexpr int LOG_LINE = 12000;        // buffer of one line
constexpr int LOG_TEXT = LOG_LINE - 2; // formatted characters kept, before the line feed
}  // namespace

DebugLog debugLog;

DebugLog::DebugLog() : logFile(nullptr), level(0) { OpenFile(); }

// The stream stays open; the end of the process closes it.
DebugLog::~DebugLog() = default;

void DebugLog::OpenFile() {
    if (logFile) std::fclose(logFile);
    std::string reason;  // the log has nowhere to say it
    logFile = OpenFileAs("pelorin.log", FileMode::Fresh, FileLinks::Refuse, reason);
}

void DebugLog::VLogPrintf(const char* format, std::va_list args) {
    if (level <= 0) return;
    char line[LOG_LINE];
    int n = std::vsnprintf(line, LOG_TEXT + 1, format, args);
    if (n < 0) n = 0;
    if (n > LOG_TEXT) n = LOG_TEXT;
    line[n] = '\n';
    line[n + 1] = 0;
    if (logFile) {
        std::fwrite(line, 1, static_cast<std::size_t>(n) + 1, logFile);
        std::fflush(logFile);
    } else {
        plat::DebugOutput(std::string(line, static_cast<std::size_t>(n) + 1));
    }
}

void DebugLog::LogPrintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    VLogPrintf(format, args);
    va_end(args);
}

void LogPrintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    debugLog.VLogPrintf(format, args);
    va_end(args);
}
