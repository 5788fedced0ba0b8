// Host streams with keys between the reads, and a run of one on a fresh application over a socket pair.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class HostLink;
class TestHome;

namespace golden {

struct Step {
    enum Kind { HOST, KEY, CHAR } kind;
    std::string bytes;  // HOST: what the host sends, cut into reads
    int code = 0;       // KEY: a virtual-key code going down; CHAR: a typed character
};

Step Host(const std::string& bytes);
Step Key(int vk);
Step Char(int ch);

struct Stream {
    std::string name;
    int pool;  // textblocks
    std::vector<Step> steps;
    std::vector<std::size_t> reads;  // the sizes of the host's reads, used round and round
};

// Tests name a stream by its name.
void PrintTo(const Stream& s, std::ostream* out);

// The table the traces and the comparison of the two host-output paths share.
const std::vector<Stream>& Streams();

// A fresh application with the stream's pool, the banner fixed, its socket one end of a pair whose
// other end plays the host. Logging on writes the log to the recorded debugger output.
class StreamRun {
public:
    StreamRun(int pool, bool logging);
    ~StreamRun();
    StreamRun(const StreamRun&) = delete;
    StreamRun& operator=(const StreamRun&) = delete;

    // Runs the steps, a host step as reads of the given sizes (up to 2048 bytes each), and calls
    // after() after every read and every key.
    void Run(const std::vector<Step>& steps, const std::vector<std::size_t>& reads,
             const std::function<void(const std::string& what)>& after);

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<HostLink> link;
};

}  // namespace golden
