// What the text store tells the program around it: its debug-log lines and its internal errors.
#pragma once

#include <cstdarg>

// The source-file name every internal error names.
constexpr const char* SRC_FILE = "PelorinApp";

class StoreEvents {
public:
    virtual ~StoreEvents() = default;
    StoreEvents(const StoreEvents&) = delete;
    StoreEvents& operator=(const StoreEvents&) = delete;

    // Whether debug-log lines are written at all: while not, lines that cost work are not made. It is
    // the debug level the events were made with, read at each use: a question the store asks for every
    // line it packs, so not a call.
    bool Logging() const { return *level > 0; }
    virtual void Log(const char* format, std::va_list args) = 0;  // one line of the debug log
    // A failed consistency check: its message, the source-file name and the line it names.
    virtual void InternalError(const char* message, const char* sourceFile, int line) = 0;

protected:
    explicit StoreEvents(const int& debugLevel) : level(&debugLevel) {}

private:
    const int* level;
};
