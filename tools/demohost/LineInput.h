// Line editing of a demo-host session: echo, backspace and the line ends of the various clients.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace demohost {

// Collects typed characters into an input line and echoes them. A line ends at a bare CR (as pelorin
// sends it), CR LF or CR NUL (the LF or NUL after a CR is swallowed) or a lone LF. Backspace (8) and
// DEL (127) erase the last character. Other non-printable bytes are ignored, and characters past
// kMaxLine are neither kept nor echoed.
class LineInput {
public:
    static constexpr std::size_t kMaxLine = 1000;

    // Takes one data byte; appends its echo to `echo`. Returns the line when the byte ended one.
    std::optional<std::string> Feed(std::uint8_t c, std::string& echo);

private:
    std::string line;
    bool afterCr = false;
};

}  // namespace demohost
