// Line editing of a demo-host session.
#include "LineInput.h"

namespace demohost {

// Builds an input line byte by byte and hands it over at a line end. A CR ends the line at once,
// so afterCr remembers it and keeps a following LF or NUL from ending a second, empty line.
std::optional<std::string> LineInput::Feed(std::uint8_t c, std::string& echo)
{
    const bool swallow = afterCr && (c == '\n' || c == '\0');
    afterCr = c == '\r';
    if (swallow) {
        return std::nullopt;
    }
    if (c == '\r' || c == '\n') {
        echo += "\r\n";
        std::string done;
        done.swap(line);
        return done;
    }
    if (c == 8 || c == 127) {
        if (!line.empty()) {
            line.pop_back();
            echo += "\b \b";
        }
    } else if (c >= 32 && c < 127 && line.size() < kMaxLine) {
        line += static_cast<char>(c);
        echo += static_cast<char>(c);
    }
    return std::nullopt;
}

}  // namespace demohost
