// Host output through the editor's OnHostData: bytes per second with the pool full and recycling, flat
// memory, and the cost of a screen reader's notices.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "shell/ScreenText.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

constexpr int BATCH = 2048;  // one read of the receive path
constexpr int BATCHES = 64;  // distinct batches, fed round and round

// Lines of mixed length, some past 80 and 140 columns, with tabs and backspaces, mostly CR LF.
std::vector<std::string> MakeBatches() {
    std::mt19937 rng(7);
    std::string all;
    while (all.size() < static_cast<std::size_t>(BATCH) * BATCHES) {
        const unsigned kind = rng() % 10;
        const unsigned len = kind < 5 ? rng() % 60 : kind < 8 ? 60 + rng() % 100 : 150 + rng() % 80;
        for (unsigned i = 0; i < len; ++i) {
            const unsigned r = rng() % 40;
            all += r == 0 ? '\t' : r == 1 ? '\b' : r < 6 ? ' ' : static_cast<char>(33 + rng() % 94);
        }
        all += rng() % 16 == 0 ? "\r" : "\r\n";
    }
    std::vector<std::string> batches;
    for (std::size_t b = 0; b < BATCHES; ++b) batches.push_back(all.substr(b * BATCH, BATCH));
    return batches;
}

// One read's worth, through the call the receive path makes.
void Feed(const std::string& batch) {
    fake::App().editor.OnHostData(reinterpret_cast<const std::uint8_t*>(batch.data()), static_cast<int>(batch.size()));
    fake::Rec().calls.clear();  // the fake's own record of repaint requests, not the program's memory
}

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Arg: the pool size in textblocks.
void BM_HostOutput(benchmark::State& state) {
    TestHome home;
    GetVersionString(versionString);
    fake::App().settings.nTextblocks = static_cast<int>(state.range(0));
    fake::App().editor.ResetEditorFlags();
    fake::App().editor.BuildKeyMap();
    fake::App().editor.InitEditor(fake::App().settings.nTextblocks);
    const std::vector<std::string> batches = MakeBatches();
    // Fill the pool and recycle it round at least once before measuring.
    std::size_t next = 0;
    for (int round = 0; round < 2 * fake::App().store.nTextblocks + BATCHES; ++round) Feed(batches[next++ % BATCHES]);
    const long rssBefore = MaxRssKb();
    for (auto _ : state) Feed(batches[next++ % BATCHES]);
    const long rssAfter = MaxRssKb();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * BATCH);
    state.counters["blocks_in_use"] = fake::App().store.termBlockCount;
    state.counters["lines_stored"] = fake::App().store.termLineCount;
    state.counters["maxrss_before_kb"] = static_cast<double>(rssBefore);
    state.counters["maxrss_after_kb"] = static_cast<double>(rssAfter);
    state.counters["maxrss_growth_kb"] = static_cast<double>(rssAfter - rssBefore);
}
BENCHMARK(BM_HostOutput)->Arg(5)->Arg(250);
// A long run of fixed length (about 80 MB of host output) to show that memory does not grow.
BENCHMARK(BM_HostOutput)->Arg(50)->Iterations(40000)->Name("BM_HostOutput_long");

// A read, the screen composed from it, and with arg 1 the notices of a screen reader that listens, as
// a paint after every read would take them (the most paints there can be).
void BM_ReadAndNotices(benchmark::State& state) {
    TestHome home;
    GetVersionString(versionString);
    fake::App().editor.ResetEditorFlags();
    fake::App().editor.BuildKeyMap();
    fake::App().editor.InitEditor(fake::App().settings.nTextblocks);
    const std::vector<std::string> batches = MakeBatches();
    ScreenNotices notices;
    const bool listening = state.range(0) != 0;
    std::size_t next = 0;
    std::size_t told = 0;
    for (auto _ : state) {
        Feed(batches[next++ % BATCHES]);
        fake::App().editor.RefreshScreen();
        if (listening) told += notices.Painted(fake::App(), true).output.inserted.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * BATCH);
    state.counters["told_bytes_per_read"] = static_cast<double>(told) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadAndNotices)->Arg(0)->Arg(1);

}  // namespace
