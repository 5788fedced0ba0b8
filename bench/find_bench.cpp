// The find field over a full pool of 250 blocks: a text no line holds, looked for through every stored
// line; and the oldest line found from the bottom line, with the Up presses that take the cursor there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/AllocationCount.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "store/LineRecord.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Numbered lines of about 60 characters, as the host prints them, until the pool of 250 blocks is full
// and has been recycled: the screen shows the newest of them.
struct FullHistory {
    FullHistory() {
        GetVersionString(versionString);
        fake::App().settings.nTextblocks = TB_MAXBLOCKS;
        fake::App().Init();
        fake::App().OnCreate(fake::MainWindow());
        fake::App().OnPaint(fake::MainWindow());
        const std::string words = " the quick brown fox jumps over the lazy dog, again and again";
        long fed = 0;
        for (int n = 0; fake::App().store.termBlockCount < TB_MAXBLOCKS || fed < 2L * TB_MAXBLOCKS * TB_SIZE; ++n) {
            char number[16];
            std::snprintf(number, sizeof number, "%06d", n);
            const std::string line = number + words.substr(0, 20 + n % 40) + "\r\n";
            fake::App().editor.OnHostData(reinterpret_cast<const std::uint8_t*>(line.data()),
                                          static_cast<int>(line.size()));
            fed += static_cast<long>(line.size());
            fake::Rec().calls.clear();
            fake::Rec().draws.clear();
        }
    }

    // The number at the start of the oldest stored line: a text only that line holds.
    std::string OldestNumber() const {
        LinePos pos{};
        fake::App().editor.findln(fake::App().store.termIndex->first, pos.idx, pos.rec);
        char text[LN_COLS];
        int2clb(pos.rec, text, LN_EDITCOLS, 0);
        return std::string(text, 6);
    }

    TestHome home;
};

void Report(benchmark::State& state, long made) {
    state.counters["allocs"] = static_cast<double>(made);
    state.counters["lines"] = fake::App().store.termLineCount;
    state.counters["blocks"] = fake::App().store.termBlockCount;
}

void BM_FindNoMatchFullPool(benchmark::State& state) {
    FullHistory history;
    fake::App().OnCommand(CMD_FIND);
    bench::StartCountingAllocations();
    for (auto _ : state) {
        fake::App().OnFindText("no line holds this");
        benchmark::DoNotOptimize(fake::App().findMatched);
    }
    const long made = bench::StopCountingAllocations();
    if (fake::App().findMatched) state.SkipWithError("a line held the text");
    state.SetItemsProcessed(state.iterations() * fake::App().store.termLineCount);
    Report(state, made);
}
BENCHMARK(BM_FindNoMatchFullPool)->Unit(benchmark::kMillisecond);

void BM_FindOldestLineFullPool(benchmark::State& state) {
    FullHistory history;
    const std::string oldest = history.OldestNumber();
    long made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fake::App().OnFindClose();
        fake::App().OnCommand(CMD_BOTTOM_LINE);
        fake::App().OnCommand(CMD_FIND);
        fake::Rec().calls.clear();
        fake::Rec().draws.clear();
        bench::StartCountingAllocations();
        state.ResumeTiming();
        fake::App().OnFindText(oldest);
        state.PauseTiming();
        made += bench::StopCountingAllocations();
        if (std::string(fake::App().editor.editLine.text, 6) != oldest)
            state.SkipWithError("the oldest line was not found");
        state.ResumeTiming();
    }
    Report(state, made);
}
BENCHMARK(BM_FindOldestLineFullPool)->Unit(benchmark::kMillisecond);

}  // namespace
