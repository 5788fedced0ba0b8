// Helpers for the store tests: a fresh store of a chosen size with a recording of what it tells, numbers
// from integers, lines from texts.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "store/StoreCheck.h"
#include "store/TextStore.h"

namespace storetest {

// A log line as the debug log writes it, appended to the text: formatted, then a line feed.
inline void AppendLine(std::string& text, const char* format, std::va_list args) {
    char line[12000];
    std::vsnprintf(line, sizeof line, format, args);
    text += line;
    text += '\n';
}

// An internal error as the recordings keep it: its message, source-file name and line.
inline std::string ErrorOf(const char* message, const char* sourceFile, int line) {
    return std::string(message) + " in " + sourceFile + " at line " + std::to_string(line);
}

// What the store told: its log lines while logging is on, each ending in a line feed as the debug
// log writes them, and its internal errors as ErrorText gives them.
class RecordingStoreEvents : public StoreEvents {
public:
    RecordingStoreEvents() : StoreEvents(level) {}
    void Log(const char* format, std::va_list args) override { AppendLine(log, format, args); }
    void InternalError(const char* message, const char* sourceFile, int line) override {
        errors.push_back(ErrorOf(message, sourceFile, line));
    }
    // The internal errors told so far, and none from then on.
    std::vector<std::string> TakeErrors() {
        std::vector<std::string> taken;
        taken.swap(errors);
        return taken;
    }

    int level = 0;  // the debug level: above 0, lines are logged
    std::string log;
    std::vector<std::string> errors;
};

// The internal error as RecordingStoreEvents records it, for a message raised at a line.
inline std::string ErrorText(const std::string& message, int line) {
    return ErrorOf(message.c_str(), SRC_FILE, line);
}

// A store of its own with its recording, not laid out: enough for records.
struct LoneStore {
    RecordingStoreEvents events;
    TextStore store{events};
};

using Number = std::array<std::uint8_t, 6>;

// The number whose twelve digits IIIIIIFFFFFF are those of value: Num(1) is 000000.000001.
inline Number Num(std::uint64_t value) {
    Number n{};
    for (int k = 5; k >= 0; --k) {
        int low = static_cast<int>(value % 10);
        value /= 10;
        int high = static_cast<int>(value % 10);
        value /= 10;
        n[k] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return n;
}

// The number stored at p (a record, an entry or a buffer).
inline Number NumberAt(const std::uint8_t* p) { return {p[0], p[1], p[2], p[3], p[4], p[5]}; }

// A line buffer with the text from column 0, blanks after it.
inline LineBuffer MakeLine(std::uint64_t number, const std::string& text, std::uint8_t inputCol = LN_NOCOL) {
    LineBuffer line{};
    Number n = Num(number);
    for (int k = 0; k < 6; ++k) line.number[k] = n[k];
    line.inputCol = inputCol;
    for (int c = 0; c < LN_COLS; ++c) line.text[c] = c < static_cast<int>(text.size()) ? text[c] : ' ';
    line.term = 0;
    return line;
}

// A text that packs into a record of exactly len bytes (9 to 149): no two neighbours alike.
inline std::string TextOfRecord(int len) {
    std::string t;
    for (int i = 0; i < len - LN_HDLEN; ++i) t += static_cast<char>('A' + i % 2);
    return t;
}

// Packs the line and stores it, as the terminal does.
inline void StoreLine(TextStore& store, std::uint64_t number, const std::string& text, int mode = MODE_TERM) {
    store.clb2int(MakeLine(number, text));
    store.addln(store.packedLine, mode);
}

inline std::string Expand(const std::uint8_t* record, unsigned n = LN_EDITCOLS, int skip = 0) {
    std::string out(n, '\0');
    int2clb(record, out.data(), n, skip);
    return out;
}

inline std::string Padded(const std::string& text, std::size_t n = LN_EDITCOLS) {
    std::string out = text.substr(0, n);
    out.resize(n, ' ');
    return out;
}

// A fresh store of the given size, laid out empty, with a recording of what it tells.
class StoreTest : public ::testing::Test {
protected:
    void InitStore(int blocks) {
        events.level = 0;
        events.log.clear();
        events.errors.clear();
        store.emplace(events);
        store->initpool(blocks);
        store->initidx();
    }
    void SetUp() override { InitStore(TB_MAXBLOCKS); }

    int Find(std::uint64_t number) {
        Number n = Num(number);
        return store->findln(n.data(), MODE_TERM, cursor, record);
    }

    void Store(std::uint64_t number, const std::string& text, int mode = MODE_TERM) {
        StoreLine(*store, number, text, mode);
    }

    // Stores count lines of records of len bytes, numbered from first on; 17 lines of 59 bytes fill a
    // block to 1006 bytes, 6 lines of 149 bytes to 897.
    void StoreLines(std::uint64_t first, int count, int len = 59) {
        for (int i = 0; i < count; ++i) Store(first + i, TextOfRecord(len));
    }

    // The block numbers of the terminal index, in index order.
    std::string TermBlocks() const {
        std::string list;
        for (const IndexEntry* e = store->termIndex; e->first[0] != LN_MARKER; ++e) {
            if (!list.empty()) list += ' ';
            list += std::to_string(e->block);
        }
        return list;
    }

    RecordingStoreEvents events;
    std::optional<TextStore> store;
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
};

}  // namespace storetest
