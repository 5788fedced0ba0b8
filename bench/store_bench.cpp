// Store benchmarks: terminal lines stored into a full, recycling pool, findln on a full pool and
// findtsc; each reports the allocations made inside its timed loop (the store should make none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/AllocationCount.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Terminal lines of mixed lengths: blank lines, short words, long texts, lines with blank runs.
std::vector<LineBuffer> MixedLines() {
    std::mt19937 rng(7);
    std::vector<LineBuffer> lines;
    for (int i = 0; i < 64; ++i) {
        LineBuffer line{};
        line.inputCol = LN_NOCOL;
        for (char& c : line.text) c = ' ';
        int end = i % 8 == 0 ? 0 : static_cast<int>(rng() % (LN_EDITCOLS + 1));
        for (int col = 0; col < end; ++col) line.text[col] = rng() % 6 == 0 ? ' ' : static_cast<char>(33 + rng() % 94);
        lines.push_back(line);
    }
    return lines;
}

// One terminal line as the terminal stores it: the new bottom line empty, then with its text.
void StoreLine(LineBuffer& line, const LineBuffer& blank) {
    sumln(fake::App().editor.hostLine.number, LN_INCREMENT, fake::App().editor.hostLine.number);
    cpyln(fake::App().editor.hostLine.number, line.number);
    fake::App().store.clb2int(blank);
    cpyln(line.number, fake::App().store.packedLine);
    fake::App().store.addln(fake::App().store.packedLine, MODE_TERM);
    fake::App().store.clb2int(line);
    fake::App().store.addln(fake::App().store.packedLine, MODE_TERM);
}

// A store of 250 blocks filled until it recycles.
struct FullPool {
    FullPool() : lines(MixedLines()), blank(lines[0]) {
        fake::App().settings.nTextblocks = TB_MAXBLOCKS;
        fake::App().editor.programMode = MODE_TERM;
        fake::App().store.initpool(fake::App().settings.nTextblocks);
        fake::App().store.initidx();
        std::size_t i = 0;
        while (fake::App().store.termBlockCount < TB_MAXBLOCKS || stored < 20000) {
            StoreLine(lines[i++ % lines.size()], blank);
            ++stored;
        }
    }
    TestHome home;
    std::vector<LineBuffer> lines;
    LineBuffer blank;
    long stored = 0;
};

void Count(benchmark::State& state, long made) {
    state.counters["allocs"] = static_cast<double>(made);
    state.counters["lines"] = fake::App().store.termLineCount;
}

void BM_StoreTerminalLines(benchmark::State& state) {
    FullPool pool;
    std::size_t i = 0;
    bench::StartCountingAllocations();
    for (auto _ : state) StoreLine(pool.lines[i++ % pool.lines.size()], pool.blank);
    const long made = bench::StopCountingAllocations();
    state.SetItemsProcessed(state.iterations());
    Count(state, made);
}
BENCHMARK(BM_StoreTerminalLines);

void BM_FindlnFullPool(benchmark::State& state) {
    FullPool pool;
    std::vector<LineBuffer> wanted;
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    fake::App().editor.findln(fake::App().store.termIndex->first, cursor, record);
    do {
        LineBuffer n{};
        cpyln(record, n.number);
        wanted.push_back(n);
    } while (fake::App().store.nextln(cursor, record));
    std::shuffle(wanted.begin(), wanted.end(), std::mt19937(3));
    std::size_t i = 0;
    bench::StartCountingAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fake::App().editor.findln(wanted[i++ % wanted.size()].number, cursor, record));
        benchmark::DoNotOptimize(record);
    }
    const long made = bench::StopCountingAllocations();
    state.SetItemsProcessed(state.iterations());
    Count(state, made);
}
BENCHMARK(BM_FindlnFullPool);

void BM_Findtsc(benchmark::State& state) {
    FullPool pool;
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    bench::StartCountingAllocations();
    for (auto _ : state) {
        fake::App().editor.findtsc(cursor, record);
        benchmark::DoNotOptimize(record);
    }
    const long made = bench::StopCountingAllocations();
    state.SetItemsProcessed(state.iterations());
    Count(state, made);
}
BENCHMARK(BM_Findtsc);

}  // namespace
