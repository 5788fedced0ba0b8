// The command language of the demo host.
#include "Commands.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace demohost {

namespace {

// Appends the answer to one input line to the caller's string. Run sends a line that starts with a
// digit to Store; otherwise it splits off the first word, upper-cases it and compares it with the
// keywords. Numeric arguments are checked by Number, apart from the 0 of BUSY, and a bad one
// yields a message and changes nothing. What lasts from one line to the next is the work file and
// the busy time.
const char* const kHelp[] = {
    "Commands (upper or lower case):",
    "  n text    store or replace line n of the work file (n from 1 to 99999)",
    "  n         remove line n",
    "  LIST      show the work file in line-number order",
    "  DELETE n  remove line n",
    "  WIDE      show a 130-column ruler and a 200-column ruler",
    "  MANY n    show n numbered lines (n from 1 to 10000)",
    "  TTYPE     show the terminal type the terminal reported",
    "  BUSY n    work n ms after each line, throwing away what arrives meanwhile (0: none)",
    "  HELP      show this list",
    "  LOGOUT    end the session",
};

void Put(std::string& out, std::string_view text)
{
    out += text;
    out += "\r\n";
}

// Strips spaces only, not tabs. The result is a view into the caller's characters, so it must not
// outlive them.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `digits` as a number from 1 to `max`, or nothing when it is not one.
std::optional<int> Number(std::string_view digits, int max)
{
    if (digits.empty()) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : digits) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Testing after each digit stops a long digit string before it can overflow: with max
        // 99999, value never exceeds 99999 * 10 + 9 = 999999. Leading zeros pass, so "007" gives
        // 7.
        if (value > max) {
            return std::nullopt;
        }
    }
    if (value < 1) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u) {
        // toupper is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return u;
}

void Many(std::string_view arg, std::string& out)
{
    const auto n = Number(arg, Commands::kMaxMany);
    if (!n) {
        Put(out, "?Usage: MANY n (n from 1 to 10000)");
        return;
    }
    for (int i = 1; i <= *n; ++i) {
        Put(out, "line " + std::to_string(i) + " of " + std::to_string(*n));
    }
}

void TermType(const std::string& termType, std::string& out)
{
    Put(out, termType.empty() ? std::string("No terminal type was given.") : "Terminal type: " + termType);
}

}  // namespace

std::string Ruler(int width, char fill)
{
    std::string r;
    for (int col = 1; col <= width; ++col) {
        if (col % 10 == 0) {
            // The tens digit wraps after 9: column 90 shows '9', column 100 shows '0' and column
            // 130 shows '3'.
            r += static_cast<char>('0' + col / 10 % 10);
        } else {
            r += col % 5 == 0 ? '+' : fill;
        }
    }
    return r;
}

bool Commands::Run(std::string_view line, const std::string& termType, std::string& out)
{
    line = Trim(line);
    if (line.empty()) {
        return true;
    }
    if (IsDigit(line.front())) {
        Store(line, out);
        return true;
    }
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    // A word without an argument needs its own case, because substr(npos) would throw
    // std::out_of_range.
    const std::string_view arg = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
    const std::string keyword = Upper(word);
    if (keyword == "HELP") {
        for (const char* text : kHelp) {
            Put(out, text);
        }
    } else if (keyword == "LIST") {
        List(out);
    } else if (keyword == "DELETE") {
        Delete(arg, out);
    } else if (keyword == "WIDE") {
        Put(out, Ruler(130, '.'));
        Put(out, Ruler(200, '-'));
    } else if (keyword == "MANY") {
        Many(arg, out);
    } else if (keyword == "BUSY") {
        Busy(arg, out);
    } else if (keyword == "TTYPE") {
        TermType(termType, out);
    } else if (keyword == "LOGOUT") {
        Put(out, "Goodbye.");
        return false;
    } else {
        Put(out, "?Unknown command: " + std::string(word));
    }
    return true;
}

void Commands::Store(std::string_view line, std::string& out)
{
    std::size_t end = 0;
    while (end < line.size() && IsDigit(line[end])) {
        ++end;
    }
    const auto number = Number(line.substr(0, end), kMaxLineNumber);
    if (!number) {
        Put(out, "?Line numbers go from 1 to 99999");
        return;
    }
    const std::string_view text = Trim(line.substr(end));
    if (text.empty()) {
        // A bare number removes the line and, unlike Delete, says nothing when there was none.
        workFile.erase(*number);
        return;
    }
    // A full work file still lets an existing line be replaced, since that does not make the map
    // grow.
    if (workFile.size() >= kMaxWorkLines && !workFile.contains(*number)) {
        Put(out, "?Work file is full (1000 lines)");
        return;
    }
    workFile[*number] = std::string(text);
}

void Commands::List(std::string& out) const
{
    if (workFile.empty()) {
        Put(out, "Work file is empty.");
        return;
    }
    for (const auto& [number, text] : workFile) {
        char head[16];
        std::snprintf(head, sizeof head, "%5d ", number);
        Put(out, head + text);
    }
}

void Commands::Busy(std::string_view arg, std::string& out)
{
    // Number starts at 1, so the 0 that switches the busy time off is matched as text first.
    const auto n = arg == "0" ? std::optional<int>(0) : Number(arg, kMaxBusy);
    if (!n) {
        Put(out, "?Usage: BUSY n (n from 0 to 10000)");
        return;
    }
    // Session reads this right after Run returns, so the new time already applies to the BUSY line
    // itself.
    busyMs = *n;
}

void Commands::Delete(std::string_view arg, std::string& out)
{
    const auto number = Number(arg, kMaxLineNumber);
    if (!number) {
        Put(out, "?Usage: DELETE n (n from 1 to 99999)");
        return;
    }
    if (workFile.erase(*number) == 0) {
        Put(out, "?No line " + std::to_string(*number));
    }
}

}  // namespace demohost
