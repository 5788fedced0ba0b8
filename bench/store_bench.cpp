// Store benchmarks: terminal lines stored into a full, recycling pool, findln on a full pool and
// findtsc; each reports the allocations made inside its timed loop (the store should make none). The
// store runs alone, with logging off and no internal error to tell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "bench/AllocationCount.h"
#include "store/TextStore.h"

namespace {

// Logging off; an internal error would end the benchmark, none is expected.
class QuietEvents : public StoreEvents {
public:
    QuietEvents() : StoreEvents(OFF) {}
    void Log(const char*, std::va_list) override {}
    void InternalError(const char* message, const char*, int) override {
        std::fprintf(stderr, "internal error: %s\n", message);
        std::exit(1);
    }

    static constexpr int OFF = 0;
};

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

QuietEvents events;
// The store is made afresh for each benchmark in static storage, where the program's store is (in its
// application object): on the heap or the stack some runs take a sixth longer, as the pages fall.
std::optional<TextStore> theStore;

// A store of 250 blocks filled until it recycles, and the number of its newest line.
struct FullPool {
    FullPool() : store(theStore.emplace(events)), lines(MixedLines()), blank(lines[0]) {
        store.initpool(TB_MAXBLOCKS);
        store.initidx();
        std::size_t i = 0;
        while (store.termBlockCount < TB_MAXBLOCKS || stored < 20000) {
            StoreLine(lines[i++ % lines.size()]);
            ++stored;
        }
    }
    // One terminal line as the terminal stores it: the new bottom line empty, then with its text.
    void StoreLine(LineBuffer& line) {
        sumln(newest, LN_INCREMENT, newest);
        cpyln(newest, line.number);
        store.clb2int(blank);
        cpyln(line.number, store.packedLine);
        store.addln(store.packedLine, MODE_TERM);
        store.clb2int(line);
        store.addln(store.packedLine, MODE_TERM);
    }

    TextStore& store;
    LineNumber newest = {};
    std::vector<LineBuffer> lines;
    LineBuffer blank;
    long stored = 0;
};

void Count(benchmark::State& state, const FullPool& pool, long made) {
    state.counters["allocs"] = static_cast<double>(made);
    state.counters["lines"] = pool.store.termLineCount;
}

void BM_StoreTerminalLines(benchmark::State& state) {
    FullPool pool;
    std::size_t i = 0;
    bench::StartCountingAllocations();
    for (auto _ : state) pool.StoreLine(pool.lines[i++ % pool.lines.size()]);
    const long made = bench::StopCountingAllocations();
    state.SetItemsProcessed(state.iterations());
    Count(state, pool, made);
}
BENCHMARK(BM_StoreTerminalLines);

void BM_FindlnFullPool(benchmark::State& state) {
    FullPool pool;
    std::vector<LineBuffer> wanted;
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    pool.store.findln(pool.store.termIndex->first, MODE_TERM, cursor, record);
    do {
        LineBuffer n{};
        cpyln(record, n.number);
        wanted.push_back(n);
    } while (pool.store.nextln(cursor, record));
    std::shuffle(wanted.begin(), wanted.end(), std::mt19937(3));
    std::size_t i = 0;
    bench::StartCountingAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.store.findln(wanted[i++ % wanted.size()].number, MODE_TERM, cursor, record));
        benchmark::DoNotOptimize(record);
    }
    const long made = bench::StopCountingAllocations();
    state.SetItemsProcessed(state.iterations());
    Count(state, pool, made);
}
BENCHMARK(BM_FindlnFullPool);

void BM_Findtsc(benchmark::State& state) {
    FullPool pool;
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    bench::StartCountingAllocations();
    for (auto _ : state) {
        pool.store.findtsc(pool.newest, MODE_TERM, cursor, record);
        benchmark::DoNotOptimize(record);
    }
    const long made = bench::StopCountingAllocations();
    state.SetItemsProcessed(state.iterations());
    Count(state, pool, made);
}
BENCHMARK(BM_Findtsc);

}  // namespace
