// The store against a reference model: long random sequences of stores as the terminal makes them,
// replacements of the newest line, and deletes, for pool sizes from 5 to 250 blocks.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/store_fixture.h"

namespace {

using namespace storetest;

struct ModelLine {
    std::string text;  // columns 0..139
    std::uint8_t inputCol;
};

std::uint64_t ValueOf(const std::uint8_t* n) {
    std::uint64_t v = 0;
    for (int i = 0; i < 12; ++i) v = v * 10 + static_cast<std::uint64_t>(digitln(n, i));
    return v;
}

class StoreModel : public StoreTest {
protected:
    // A line of random length (at least minLength) with runs; now and then an all-blank one.
    std::string RandomText() {
        int end = rng() % 10 == 0 ? 0 : minLength + static_cast<int>(rng() % (LN_EDITCOLS + 1 - minLength));
        std::string text;
        while (static_cast<int>(text.size()) < end) {
            char c = static_cast<char>(rng() % 5 == 0 ? ' ' : 33 + rng() % 94);
            int run = rng() % runEvery == 0 ? 2 + static_cast<int>(rng() % 20) : 1;
            text.append(static_cast<std::size_t>(run), c);
        }
        return Padded(text);
    }

    void Put(std::uint64_t number) {
        ModelLine line{RandomText(), static_cast<std::uint8_t>(rng() % 3 == 0 ? LN_NOCOL : rng() % 140)};
        store->clb2int(MakeLine(number, line.text, line.inputCol));
        store->addln(store->packedLine, MODE_TERM);
        model[number] = line;
    }

    // Every stored line is the model's copy, and the store holds every model line from its first
    // stored line on; the model forgets the lines recycling took. With a long history the lines
    // are compared every few steps; the store's invariants after every one.
    void Compare(bool poolWasFull, int step, bool all) {
        ASSERT_EQ(CheckStore(*store), "") << "step " << step;
        IndexEntry* c = store->termIndex;
        std::uint8_t* r = store->blkaddr(c->block) + TB_HEAD;
        std::uint64_t first = ValueOf(r);
        std::size_t lost = 0;
        while (!model.empty() && model.begin()->first < first) {
            model.erase(model.begin());
            ++lost;
        }
        if (lost > 0) {
            ASSERT_TRUE(poolWasFull) << "lines lost at step " << step;
            ++recycled;
        }
        if (!all && model.size() > 200 && step % 25 != 0) return;
        auto expected = model.begin();
        do {
            ASSERT_NE(expected, model.end()) << "step " << step;
            ASSERT_EQ(ValueOf(r), expected->first) << "step " << step;
            ASSERT_EQ(Expand(r), expected->second.text) << "line " << expected->first;
            ASSERT_EQ(r[REC_INPUTCOL], expected->second.inputCol);
            ++expected;
        } while (store->nextln(c, r));
        ASSERT_EQ(expected, model.end()) << "step " << step;
    }

    void Run(int blocks, int steps, unsigned seed) {
        InitStore(blocks);
        rng.seed(seed);
        model.clear();
        recycled = 0;
        std::uint64_t newest = 1;
        Put(newest);
        for (int step = 0; step < steps; ++step) {
            bool full = store->termBlockCount == store->nTextblocks;
            unsigned pick = rng() % 100;
            if (pick < 55) {
                Put(++newest);
            } else if (pick < 90) {
                Put(newest);
            } else if (model.size() > 1) {
                auto victim = std::next(model.begin(), static_cast<long>(rng() % (model.size() - 1)));
                ASSERT_EQ(store->delln(Num(victim->first).data(), MODE_TERM), 1);
                model.erase(victim);
            }
            Compare(full, step, step == steps - 1);
            if (HasFatalFailure()) return;
        }
        EXPECT_TRUE(events.errors.empty());
        EXPECT_GT(recycled, 0) << "the pool never recycled";
    }

    std::mt19937 rng;
    int minLength = 0;
    unsigned runEvery = 4;  // one item in runEvery is a run
    int recycled = 0;
    std::map<std::uint64_t, ModelLine> model;
};

TEST_F(StoreModel, RandomTerminalTrafficMatchesTheModel) {
    const struct {
        int blocks, steps, minLength;
        unsigned runEvery;
    } cases[] = {{5, 2000, 0, 4}, {6, 2000, 0, 4}, {7, 2000, 0, 4}, {12, 3000, 0, 4}, {37, 3000, 60, 8},
                 {250, 6000, 110, 50}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks");
        minLength = c.minLength;
        runEvery = c.runEvery;
        Run(c.blocks, c.steps, seed++);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
