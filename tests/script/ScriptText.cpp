// Scenario lines: the tokenizer with its string escapes, decimal numbers, and quoting for messages.
#include "tests/script/ScriptText.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace scn {

namespace {

// Returns -1 for anything but a hex digit; upper and lower case are equal.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Resolves the escape whose backslash is at line[i]; i is left on the escape's last character.
bool Escape(const std::string& line, std::size_t& i, std::string& out, std::string& error) {
    if (i + 1 >= line.size()) {
        error = "unterminated string";
        return false;
    }
    // Moves on to the character after the backslash, where i stays for the one-letter escapes.
    char e = line[++i];
    switch (e) {
    case 'r': out += '\r'; return true;
    case 'n': out += '\n'; return true;
    case 't': out += '\t'; return true;
    case '\\': out += '\\'; return true;
    case '"': out += '"'; return true;
    case 'x': {
        // A line that ends too early counts as a missing digit. For \x41 the digits are 4 and 1,
        // so 4 * 16 + 1 = 65 gives "A", and i ends on the 1.
        int hi = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        int lo = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            error = "\\x needs two hex digits";
            return false;
        }
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        return true;
    }
    default: error = std::string("unknown escape \\") + e; return false;
    }
}

// Reads the string whose opening quote is at line[i]; i is left just past the closing quote.
bool ReadString(const std::string& line, std::size_t& i, std::string& out, std::string& error) {
    // The first ++i steps over the opening quote; later ones step past a plain character or the
    // last one of an escape. That is why Escape must not move beyond its own end.
    for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            ++i;
            // A string must be followed by a blank, a comment or the end of the line, so "a"b is
            // an error and not two tokens.
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') {
                error = "text directly after a string";
                return false;
            }
            return true;
        }
        if (c == '\\') {
            if (!Escape(line, i, out, error)) return false;
        } else {
            out += c;
        }
    }
    error = "unterminated string";
    return false;
}

}  // namespace

bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    // After an error the tokens read before it are still in the list, so callers must look at the
    // result first.
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t;
            t.quoted = true;
            if (!ReadString(line, i, t.text, error)) return false;
            tokens.push_back(t);
        } else {
            Token t;
            // A # ends a word even without a blank before it: start#now gives the word start.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') {
                if (line[i] == '"') {
                    error = "quote inside a word";
                    return false;
                }
                t.text += line[i++];
            }
            tokens.push_back(t);
        }
    }
    return true;
}

// The result can be pasted into a scenario: Tokenize reads it back as the same bytes.
std::string Quote(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (c >= 32 && c <= 126) {
                out += ch;
            } else {
                char buf[8];
                // The unsigned value keeps this to two digits, so byte 27 becomes \x1b, and 8
                // bytes hold it with its terminator.
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            }
        }
    }
    return out + "\"";
}

bool ParseDecimal(const std::string& text, int& value) {
    // At most ten digits keep v below 10000000000, so the sum cannot overflow before the range
    // test. 2147483647 passes and 2147483648 is refused.
    if (text.empty() || text.size() > 10) return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace scn
