// The whole observable state of the application as text, for traces that must match byte for byte.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace golden {

// The state of the application: screen, cursor, counters, the line buffers, the indexes, the pool (a hash of
// every block's 1024 bytes), the composition's walk position; nothing the platform holds.
std::string StateText();

// Follows one run: each Take gives what the seam was asked and the log written since the last Take.
// Socket numbers in the seam calls are named s1, s2, ... in order of appearance, so that a trace reads
// the same wherever the system hands out other numbers.
class Follower {
public:
    void Skip();  // what came so far is left out
    std::string TakeCalls();
    std::string TakeLog();

private:
    std::string Call(const std::string& call);

    std::size_t calls = 0;
    std::size_t logLines = 0;
    std::map<std::string, std::string> sockets;
};

// The banner carries the build's date and time: the stored line 1 and the screen are given fixed ones.
void FixBanner();

// Printable ASCII as it is, a backslash doubled, any other byte as \xHH.
std::string Escaped(const char* text, std::size_t n);

// The first line where two traces part, with a few lines around it, for a failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual);

}  // namespace golden
