// Fuzz target for macro text: any text as a macro's line in the settings file, asked for with -m at
// start-up and played to a host, one tick of the macro timer at a time. The host must get the text
// with its escapes undone (\r and \n the line ends, \\ a backslash, a backslash before any other
// character that character), the characters 1 to 127 only, each tick up to and including the next
// escaped line end, and the timer must stop once the text is played. A line of any length up to
// 64 KiB is the macro whole; a longer one is no macro at all.
//
// Input: byte 0 is how many times the rest is repeated, less one; the rest, without its line feeds,
// is the macro's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/WholeFile.h"

namespace {

using fuzzsupport::Fail;

constexpr std::size_t LONGEST_LINE = 64 * 1024;

// The bytes each tick types, as the escapes make them: one batch a tick, each but the last ending at
// an escaped line end; the characters that make none left out.
std::vector<std::string> Batches(const std::string& text) {
    std::vector<std::string> batches(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool lineEnd = false;
        if (c == '\\' && i + 1 < text.size()) {
            c = static_cast<unsigned char>(text[++i]);
            if (c == 'r' || c == 'n') {
                c = c == 'r' ? '\r' : '\n';
                lineEnd = true;
            }
        }
        if (c >= 1 && c <= 127) batches.back() += static_cast<char>(c);
        if (lineEnd && i + 1 < text.size()) batches.emplace_back();
    }
    return batches;
}

std::string Visible(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 60)) out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string piece(reinterpret_cast<const char*>(data + 1), size - 1);
    std::erase(piece, '\n');
    std::string text;
    for (int i = 0; i <= data[0]; ++i) text += piece;
    const std::string line = "Run=" + text;
    WriteWholeFile(fuzzsupport::Get().config + "/pelorin.ini", "[Macros]\n" + line + "\n");
    // A carriage return before the line feed is part of the line end.
    std::string macro = text;
    if (!macro.empty() && macro.back() == '\r') macro.pop_back();
    const std::size_t length = line.size() - (text.size() - macro.size());
    if (length > LONGEST_LINE - 2 && length < LONGEST_LINE + 2) return 0;  // the bound itself is not asked about
    if (length > LONGEST_LINE) macro.clear();

    fuzzsupport::FreshApp();
    fake::App().commandLine = "-m:RUN";
    fake::App().OnCreate(fake::MainWindow());
    if (fake::App().sending.macroText != macro)
        Fail("the macro reads as " + std::to_string(fake::App().sending.macroText.size()) + " bytes [" + Visible(fake::App().sending.macroText) +
             "], not " + std::to_string(macro.size()) + " bytes [" + Visible(macro) + "]");
    MemoryPeer peer;
    peer.Connect(fake::App().connection);
    const bool playing = fake::Rec().timers.count(TIMER_MACRO) != 0;
    if (playing != !macro.empty()) Fail("the macro timer runs or not");
    if (!playing) return 0;
    const std::vector<std::string> batches = Batches(macro);
    for (std::size_t tick = 0; tick < batches.size(); ++tick) {
        fake::App().OnTimer(fake::MainWindow(), TIMER_MACRO);
        const std::string typed = peer.Take();
        if (typed != batches[tick])
            Fail("tick " + std::to_string(tick) + " types [" + Visible(typed) + "], not [" + Visible(batches[tick]) + "]");
        if (fake::Rec().timers.count(TIMER_MACRO) == 0) Fail("the macro timer stops early");
    }
    fake::App().OnTimer(fake::MainWindow(), TIMER_MACRO);
    if (!peer.Take().empty() || fake::Rec().timers.count(TIMER_MACRO) != 0) Fail("the macro goes on after its end");
    return 0;
}
