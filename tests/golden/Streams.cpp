// Host streams with keys between the reads, and a run of one on a fresh application over a socket pair.
#include "tests/golden/Streams.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>

#include "editor/InputCodes.h"
#include "settings/Version.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/golden/Trace.h"
#include "tests/script/HostLink.h"
#include "tests/script/Keys.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace golden {

// Fills bytes and leaves code at 0, while Key and Char below do the reverse; Run reads whichever
// field the kind calls for.
Step Host(const std::string& bytes) { return {Step::HOST, bytes, 0}; }
// A Key step names a virtual key and Run derives the character from it; a Char step names the
// character and Run derives the key.
Step Key(int vk) { return {Step::KEY, "", vk}; }
Step Char(int ch) { return {Step::CHAR, "", ch}; }

namespace {

// Upper bound on one read in Run, whatever size the caller's list asks for.
constexpr std::size_t READ_MAX = 2048;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Numbered lines of a few words, each ended by end.
std::string Lines(int first, int count, const std::string& end) {
    static const char* const words[] = {"the", "host", "printed", "a", "line", "of", "text", "with", "words",
                                        "and", "numbers", "in", "it", "for", "testing"};
    std::string out;
    for (int n = first; n < first + count; ++n) {
        out += "line " + std::to_string(n) + ":";
        for (int w = 0; w < n % 9 + 1; ++w) out += std::string(" ") + words[(n * 7 + w * 3) % 15];
        out += end;
    }
    return out;
}

// Lines of 0 to 229 characters: blanks, runs, printable characters, tabs and backspaces, mostly CR LF,
// now and then a bare CR or LF; with commands, telnet commands in between.
std::string Mixed(std::size_t size, unsigned seed, bool commands) {
    // A fixed seed repeats the stream from run to run. Each choice below draws from this one
    // generator, so adding or dropping a draw changes everything after it.
    std::mt19937 rng(seed);
    std::string out;
    // Size is checked only between lines, so the result may run past it but is not cut inside a
    // line.
    while (out.size() < size) {
        const unsigned kind = rng() % 10;
        // Kinds 0 to 3 give 0 to 39 draws, 4 to 7 give 40 to 139, and 8 and 9 give 140 to 229. A
        // draw that makes a run adds 2 to 13 characters at once.
        const unsigned len = kind < 4 ? rng() % 40 : kind < 8 ? 40 + rng() % 100 : 140 + rng() % 90;
        for (unsigned i = 0; i < len; ++i) {
            const unsigned r = rng() % 64;
            if (r == 0) {
                out += '\t';
            } else if (r == 1) {
                out += '\b';
            } else if (r < 8) {
                out += ' ';
            } else if (r == 8) {
                out += std::string(2 + rng() % 12, static_cast<char>(33 + rng() % 94));
            } else {
                out += static_cast<char>(33 + rng() % 94);
            }
        }
        const unsigned end = rng() % 32;
        out += end == 0 ? "\r" : end == 1 ? "\n" : "\r\n";
        // With commands false the test stops before drawing, so the flag also changes the text
        // that follows for the same seed.
        if (commands && rng() % 30 == 0) {
            static const char* const telnet[] = {"\xFF\xFB\x01", "\xFF\xFD\x18", "\xFF\xF9", "\xFF\xFF",
                                                 "\xFF\xFC\x03", "\xFF\xFD\x1F"};
            out += telnet[rng() % 6];
        }
    }
    return out;
}

std::vector<Step> Typed(const std::string& text) {
    std::vector<Step> steps;
    // The cast keeps bytes above 127 from becoming negative codes where char is signed.
    for (char c : text) steps.push_back(Char(static_cast<unsigned char>(c)));
    return steps;
}

std::vector<Stream> MakeStreams() {
    std::vector<Stream> s;
    s.push_back({"crlf", 250, {Host(Lines(1, 60, "\r\n"))}, {300, 100, 7, 1}});
    s.push_back({"lf", 250, {Host(Lines(1, 45, "\n")), Host("no end yet"), Host(Lines(46, 10, "\n"))}, {200, 41, 1}});
    s.push_back({"bare-cr",
                 250,
                 {Host("abcdef\rXY\r\n"), Host(" 10%\r 20%\r 30%\r100% done\r\n"), Host(Lines(1, 30, "\r")),
                  Host("\r\n\r\r\nlast\r")},
                 {5, 2048, 13}});
    // Between tabs stand 0 to 8 letters, so a tab is met at every offset within eight columns.
    s.push_back({"tabs",
                 250,
                 {Host("\tA\tBB\tCCC\tDDDD\tEEEEE\tFFFFFF\tGGGGGGG\tHHHHHHHH\tI\r\n"), Host(Repeat("\t", 20) + "x\r\n"),
                  Host(std::string(139, '-') + "\tZ\r\n"), Host(Repeat("ab\t", 30) + "\r\n")},
                 {17, 2048}});
    // The 78 marks and four typed letters make 82 characters, past column 80; the host then
    // returns the letters in two pieces, and its 85 backspaces are three more than that.
    s.push_back({"backspace",
                 250,
                 {Host(std::string(100, 'a') + Repeat("\b", 30) + "BACK\r\n"), Host(Repeat("\b", 5) + "x\r\n"),
                  Host(std::string(78, '>')), Char('w'), Char('x'), Char('y'), Char('z'), Host("wx"), Host("yz"),
                  Host(Repeat("\b", 85)), Host("after\r\n"), Host(std::string(150, 'q') + Repeat("\b", 90) + "!\r\n")},
                 {2048, 9}});
    // The lines are 150, 141, 140, 142, 200 and 210 characters long, close around 140 and well
    // past it.
    s.push_back({"long",
                 250,
                 {Host(std::string(150, 'L') + "\r\n"), Host(std::string(139, 'a') + "bc\r\n"),
                  Host(std::string(140, 'x') + "\r\n"), Host(std::string(141, 'y') + "z\r\n"),
                  Host(Repeat("0123456789", 20) + "\r\n" + Repeat("ab ", 70) + "\r\n")},
                 {2048, 61, 3}});
    {
        // Typed text comes back from the host split over two steps, first alone and then with more
        // output in the same step. The last round starts after 76 characters, so its eight letters
        // cross column 80.
        std::vector<Step> steps = {Host("Ready>")};
        for (const Step& t : Typed("LIST")) steps.push_back(t);
        steps.push_back(Host("LI"));
        steps.push_back(Host("ST"));
        steps.push_back(Char('\r'));
        steps.push_back(Host("\r\n" + Lines(1, 5, "\r\n") + "Ready>"));
        for (const Step& t : Typed("run")) steps.push_back(t);
        steps.push_back(Host("r"));
        steps.push_back(Host("un and more output\r\n"));
        steps.push_back(Host(std::string(76, '$')));
        for (const Step& t : Typed("abcdefgh")) steps.push_back(t);
        steps.push_back(Host("abcdefgh"));
        steps.push_back(Host("\r\n"));
        s.push_back({"echo", 250, steps, {2048, 1, 3}});
    }
    s.push_back({"recycle-5", 5, {Host(Mixed(40000, 5, false))}, {2048, 1000, 333}});
    s.push_back({"telnet-8", 8, {Host(Mixed(30000, 9, true))}, {2048, 517}});
    s.push_back({"controls",
                 250,
                 {Host(std::string("nul\0x bel\x07 esc\x1b[1m del\x7f hi\x80\xc3\xa9 ff\xff\xff end\r\n", 36)),
                  Host(std::string("\x01\x02\x0b\x0c\x0e\x1f\r\n", 8)), Host("\xff\xfb\x01\xff\xfd\x18ok\r\n")},
                 {2048, 4}});
    {
        // Host output arrives between cursor keys, so it meets a cursor that has been moved off
        // the prompt as well as one at the bottom.
        std::vector<Step> steps = {Host(Lines(1, 40, "\r\n") + "prompt> ")};
        for (int vk : {VK_UP, VK_UP, VK_UP}) steps.push_back(Key(vk));
        steps.push_back(Host("output while the cursor is up\r\nand more"));
        steps.push_back(Char('X'));
        steps.push_back(Key(VK_PRIOR));
        steps.push_back(Host(Lines(41, 30, "\r\n")));
        steps.push_back(Key(VK_INSERT));
        steps.push_back(Char('Y'));
        steps.push_back(Key(VK_NEXT));
        steps.push_back(Key(VK_DOWN));
        steps.push_back(Host("inserted at the cursor\r\nnext"));
        steps.push_back(Key(VK_INSERT));
        steps.push_back(Key(VK_LEFT));
        steps.push_back(Key(VK_RIGHT));
        steps.push_back(Key(VK_DELETE));
        for (int i = 0; i < 30; ++i) steps.push_back(Key(VK_UP));
        steps.push_back(Host(Lines(71, 40, "\r\n")));
        steps.push_back(Key(VK_NEXT));
        steps.push_back(Key(VK_NEXT));
        steps.push_back(Host("back at the bottom\r\n"));
        steps.push_back(Key(0x72));  // F3
        s.push_back({"keys", 250, steps, {2048, 50}});
    }
    return s;
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Stream,
// outside the unnamed one. A failure then shows the name, not the raw bytes.
void PrintTo(const Stream& s, std::ostream* out) { *out << s.name; }

// Built on the first call, so it is ready even for a caller running during static initialization;
// the reference stays valid afterwards.
const std::vector<Stream>& Streams() {
    static const std::vector<Stream> streams = MakeStreams();
    return streams;
}

StreamRun::StreamRun(int pool, bool logging) : home(std::make_unique<TestHome>()), link(std::make_unique<HostLink>()) {
    // The log goes to the debugger output, which the fake records line by line.
    if (debugLog.logFile) std::fclose(debugLog.logFile);
    debugLog.logFile = nullptr;
    GetVersionString(versionString);
    fake::App().settings.nTextblocks = pool;
    fake::App().Init();
    fake::App().hwnd = fake::MainWindow();
    FixBanner();
    link->Attach();
    fake::App().connection.connected = 1;
    debugLog.level = logging ? 1 : 0;
}

// The log outlives the run, so its level is put back to 0 for whatever comes next.
StreamRun::~StreamRun() { debugLog.level = 0; }

void StreamRun::Run(const std::vector<Step>& steps, const std::vector<std::size_t>& reads,
                    const std::function<void(const std::string& what)>& after) {
    // What the application sent in answer is part of what happened.
    auto done = [&](const std::string& what) {
        const std::string sent = link->TakeSent();
        after(sent.empty() ? what : what + "\nsent " + Escaped(sent.data(), sent.size()));
    };
    std::size_t next = 0;
    for (const Step& step : steps) {
        if (step.kind == Step::HOST) {
            for (std::size_t at = 0; at < step.bytes.size();) {
                const std::size_t n = std::min({reads[next++ % reads.size()], READ_MAX, step.bytes.size() - at});
                link->Deliver(step.bytes.substr(at, n));
                done("read " + std::to_string(n) + ": " + Escaped(step.bytes.data() + at, std::min<std::size_t>(n, 40)));
                at += n;
            }
            continue;
        }
        scn::Keystroke k;
        if (step.kind == Step::KEY) {
            fake::App().OnKeyDown(0, 0, 0, step.code);
            const int ch = scn::KeyChar(step.code);
            if (ch >= 0) fake::App().OnChar(0, ch);
        } else if (scn::KeystrokeFor(static_cast<unsigned char>(step.code), k)) {
            fake::App().OnKeyDown(k.shift, k.ctrl, 0, k.vk);
            fake::App().OnChar(0, step.code);
        } else {
            fake::App().OnChar(0, step.code);
        }
        done((step.kind == Step::KEY ? "key " : "char ") + std::to_string(step.code));
    }
}

}  // namespace golden
