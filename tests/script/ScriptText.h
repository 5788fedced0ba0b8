// Scenario lines: splitting a line into words and quoted strings, and quoting bytes back for messages.
#pragma once

#include <string>
#include <vector>

namespace scn {

struct Token {
    bool quoted = false;  // a string in double quotes (escapes already resolved)
    std::string text;
};

// Splits one line into tokens; '#' outside a string ends the line. On a malformed line returns false
// and puts the reason into error.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error);

// The bytes in double quotes, with \r \n \t \\ \" and \xHH for every other byte outside 32..126.
std::string Quote(const std::string& bytes);

// A decimal number without sign; false when the text is anything else or out of the int range.
bool ParseDecimal(const std::string& text, int& value);

}  // namespace scn
