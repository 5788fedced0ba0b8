// Ctrl+Home and Ctrl+End over a full store of about 15,000 short lines: from the bottom line to the
// oldest line and back, each timed alone, with the repaint requests each asks for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Short numbered lines, as a host's listing prints them, until the pool of 250 blocks is full and
// recycled once; the cursor on the bottom line.
struct ShortLines {
    ShortLines() {
        GetVersionString(versionString);
        fake::App().settings.nTextblocks = TB_MAXBLOCKS;
        fake::App().Init();
        fake::App().OnCreate(fake::MainWindow());
        long fed = 0;
        for (int n = 0; fake::App().store.termBlockCount < TB_MAXBLOCKS || fed < 2L * TB_MAXBLOCKS * TB_SIZE; ++n) {
            char line[32];
            const int len = std::snprintf(line, sizeof line, "%05d ok\r\n", n % 100000);
            fake::App().editor.OnHostData(reinterpret_cast<const std::uint8_t*>(line), len);
            fed += len;
            fake::Rec().calls.clear();
        }
    }
    TestHome home;
};

// One command timed; the other, untimed, takes the cursor back for the next round.
void Jump(benchmark::State& state, int timed, int back) {
    ShortLines lines;
    int repaints = 0;
    for (auto _ : state) {
        if (timed == CMD_BOTTOM_LINE) fake::App().OnCommand(back);
        fake::Rec().repaints = 0;
        const auto start = std::chrono::steady_clock::now();
        fake::App().OnCommand(timed);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        repaints = fake::Rec().repaints;
        fake::Rec().calls.clear();
        if (timed == CMD_OLDEST_LINE) fake::App().OnCommand(back);
        fake::Rec().calls.clear();
    }
    state.counters["lines"] = fake::App().store.termLineCount;
    state.counters["repaints"] = repaints;
}

void BM_CtrlHomeFullStore(benchmark::State& state) { Jump(state, CMD_OLDEST_LINE, CMD_BOTTOM_LINE); }
BENCHMARK(BM_CtrlHomeFullStore)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CtrlEndFullStore(benchmark::State& state) { Jump(state, CMD_BOTTOM_LINE, CMD_OLDEST_LINE); }
BENCHMARK(BM_CtrlEndFullStore)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
