// Peer comparison: the same host output through pelorin's host-output path and through libvterm, a
// generic terminal state machine, with both throughputs and their ratio from one run.
//
//   pelorin_peer_bench [--file PATH] [--bytes N[K|M|G]] [--rounds R] [--only pelorin|vterm]
//
// Three streams, one after the other: generated output (lines of mixed length with tabs and
// backspaces, mostly CR LF), and plain text with LF and with CR LF line ends: the licence texts of
// the machine (/usr/share/common-licenses) and the copyright files of its packages
// (/usr/share/doc/*/copyright), or generated short lines where there are none. --file names a
// capture to feed instead. Each stream is fed round and round until N bytes (default 200M) have gone
// through. pelorin gets each 2048-byte block through the call the receive path makes for a read;
// libvterm gets the same blocks through vterm_input_write on a 24x80 terminal with a screen in UTF-8
// mode, as a terminal in a UTF-8 locale runs (the copyright files carry UTF-8), and a damage flush
// after each block. The rounds of the two alternate; the median of R rounds (default 3) counts.
// --only runs one side, for profiling.
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "store/StoreCheck.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"
#include "tests/support/WholeFile.h"

namespace {

constexpr std::size_t BLOCK = 2048;  // one read of the receive path
constexpr std::size_t PATTERN = 16'000'000;

std::string ReadCapture(const char* path) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return text;
}

// Calls feed(block, n) for total bytes of data, in blocks of up to 2048 bytes, wrapping around.
template <class Feed>
double Timed(const std::string& data, long long total, Feed feed) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t at = 0;
    for (long long done = 0; done < total;) {
        const std::size_t n = std::min({BLOCK, data.size() - at, static_cast<std::size_t>(total - done)});
        feed(reinterpret_cast<const unsigned char*>(data.data()) + at, n);
        done += static_cast<long long>(n);
        at = (at + n) % data.size();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One read's worth through pelorin, as the receive path hands it on; kept out of line so that a
// profiler can collect just this (valgrind --tool=callgrind --toggle-collect='*FeedPelorin*').
__attribute__((noinline)) void FeedPelorin(const unsigned char* p, std::size_t n) {
    fake::App().editor.OnHostData(p, static_cast<int>(n));
}

// Short plain lines of words, about 35 bytes each, LF-ended.
std::string ShortLines(std::size_t size) {
    static const char* const words[] = {"the", "licence", "of", "this", "program", "is", "free", "software",
                                        "you", "may", "copy", "and", "distribute", "it", "under", "terms"};
    std::string out;
    for (unsigned n = 0; out.size() < size; ++n) {
        std::string line;
        for (unsigned w = n; line.size() < 20 + n % 30; w = w * 7 + 3) line += std::string(words[w % 16]) + " ";
        out += line + "\n";
    }
    return out;
}

// The regular files of a folder, or its subfolders' files of one name, in name order.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir, const char* name) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::filesystem::path f = name ? e.path() / name : e.path();
        if (std::filesystem::is_regular_file(f, ec)) files.push_back(f);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The machine's licence texts, then its packages' copyright files, one after the other, LF-ended as
// they are; short generated lines when the machine has none.
std::string PlainText(std::string& source) {
    std::string text;
    for (const auto& f : FilesIn("/usr/share/common-licenses", nullptr)) text += ReadCapture(f.string().c_str());
    for (const auto& f : FilesIn("/usr/share/doc", "copyright")) text += ReadCapture(f.string().c_str());
    source = "licence texts and copyright files";
    if (!text.empty()) return text;
    source = "short generated lines";
    return ShortLines(PATTERN / 16);
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The middle one of the times (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    const std::size_t m = times.size() / 2;
    return times.size() % 2 ? times[m] : (times[m - 1] + times[m]) / 2;
}

struct Stream {
    std::string name;
    std::string data;
};

double RunPelorin(const std::string& data, long long total) {
    TestHome home;
    GetVersionString(versionString);
    fake::App().Init();
    const double s = Timed(data, total, [](const unsigned char* p, std::size_t n) {
        FeedPelorin(p, n);
        fake::Rec().calls.clear();  // the fake's record of repaint requests
    });
    const std::string fault = CheckStore(fake::App().store);
    if (!fault.empty()) {
        std::fprintf(stderr, "store: %s\n", fault.c_str());
        std::exit(1);
    }
    return s;
}

double RunVterm(const std::string& data, long long total) {
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    const double s = Timed(data, total, [vt, screen](const unsigned char* p, std::size_t n) {
        vterm_input_write(vt, reinterpret_cast<const char*>(p), n);
        vterm_screen_flush_damage(screen);
    });
    vterm_free(vt);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    long long total = 200'000'000;
    int rounds = 3;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--file" && hasValue) {
            file = argv[++i];
        } else if (a == "--bytes" && hasValue) {
            total = ParseSize(argv[++i]);
        } else if (a == "--rounds" && hasValue) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--only" && hasValue) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--file PATH] [--bytes N[K|M|G]] [--rounds R] [--only pelorin|vterm]\n",
                         argv[0]);
            return 2;
        }
    }
    std::vector<Stream> streams;
    if (file) {
        streams.push_back({file, ReadCapture(file)});
    } else {
        std::string source;
        const std::string plain = PlainText(source);
        streams.push_back({"generated output", GenerateHostOutput(PATTERN, 5, false)});
        streams.push_back({source + ", LF", plain});
        streams.push_back({source + ", CR LF", WithCrLf(plain)});
    }
    if (streams[0].data.empty() || total <= 0) {
        std::fprintf(stderr, "nothing to feed\n");
        return 2;
    }
    std::printf("peer: %lld bytes of each stream, %d rounds, the median round counts\n", total, rounds);
    for (const Stream& stream : streams) {
        std::vector<double> times[2];
        for (int r = 0; r < rounds; ++r) {
            if (only != "vterm") times[0].push_back(RunPelorin(stream.data, total));
            if (only != "pelorin") times[1].push_back(RunVterm(stream.data, total));
        }
        const double mbs[2] = {total / Median(times[0]) / 1e6, total / Median(times[1]) / 1e6};
        std::printf("%s (%zu bytes, round and round)\n", stream.name.c_str(), stream.data.size());
        if (only != "vterm") std::printf("  pelorin   %8.1f MB/s\n", mbs[0]);
        if (only != "pelorin") std::printf("  libvterm  %8.1f MB/s\n", mbs[1]);
        if (only.empty()) std::printf("  ratio pelorin/libvterm %.2f\n", mbs[0] / mbs[1]);
    }
    return 0;
}
