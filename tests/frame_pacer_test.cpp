// The frame pacer on a fake clock: a paint at once after quiet, one paint per slot in a burst, and the
// last screen of a burst always painted; and a window's frame slots, with its paint event and its
// one-shot timer, on the same clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/FramePacer.h"

namespace {

std::int64_t fakeNow = 0;
std::int64_t FakeClock() { return fakeNow; }

constexpr std::int64_t FRAME = FRAME_US;
constexpr std::int64_t TICK = 100;  // the step of the simulated layer

// A layer on the fake clock: requests come at the given times; it paints when a request may paint at
// once and whenever the waiting paint is due, as the layers do between reads. Returns the paint times.
std::vector<std::int64_t> Simulate(FramePacer& pacer, const std::vector<std::int64_t>& requests, std::int64_t until) {
    std::vector<std::int64_t> paints;
    std::size_t next = 0;
    for (; fakeNow <= until; fakeNow += TICK) {
        bool paint = false;
        for (; next < requests.size() && requests[next] <= fakeNow; ++next) paint = pacer.Request() || paint;
        if (paint || pacer.Due()) {
            pacer.Painted();
            paints.push_back(fakeNow);
        }
    }
    return paints;
}

std::vector<std::int64_t> Every(std::int64_t from, std::int64_t to, std::int64_t step) {
    std::vector<std::int64_t> times;
    for (std::int64_t t = from; t < to; t += step) times.push_back(t);
    return times;
}

TEST(FramePacer, TheFirstRequestAfterQuietPaintsAtOnce) {
    fakeNow = 1000000;
    FramePacer pacer(FakeClock);
    EXPECT_EQ(pacer.Wait(), -1);
    EXPECT_TRUE(pacer.Request());
    pacer.Painted();
    // A request within the frame waits for the slot, one frame after the paint.
    fakeNow += FRAME / 4;
    EXPECT_FALSE(pacer.Request());
    EXPECT_EQ(pacer.Wait(), FRAME - FRAME / 4);
    fakeNow += FRAME;
    EXPECT_TRUE(pacer.Due());
    pacer.Painted();
    EXPECT_EQ(pacer.Wait(), -1);
    // After a spell of a frame or more with nothing asked, the next request has its slot at once.
    fakeNow += 3 * FRAME;
    EXPECT_TRUE(pacer.Request());
}

TEST(FramePacer, ABurstGetsOnePaintPerSlotAndItsLastScreenPainted) {
    struct Case {
        const char* name;
        std::int64_t step;  // between requests
    };
    const Case cases[] = {{"a request every tick", TICK}, {"one every 7 ms", 7000}, {"one every 40 ms", 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeNow = 5000000;
        FramePacer pacer(FakeClock);
        const std::int64_t start = fakeNow;
        const std::int64_t end = start + 500000;
        const std::vector<std::int64_t> requests = Every(start, end, c.step);
        const std::vector<std::int64_t> paints = Simulate(pacer, requests, end + 5 * FRAME);
        ASSERT_FALSE(paints.empty());
        EXPECT_EQ(paints.front(), start) << "the first request paints at once";
        for (std::size_t i = 1; i < paints.size(); ++i) EXPECT_GE(paints[i] - paints[i - 1], FRAME) << i;
        // Never more than one paint a slot, and no request left unpainted for longer than a slot.
        const std::int64_t slots = (end - start) / FRAME + 1;
        EXPECT_LE(static_cast<std::int64_t>(paints.size()), slots + 1);
        std::size_t p = 0;
        for (std::int64_t r : requests) {
            while (p < paints.size() && paints[p] < r) ++p;
            ASSERT_LT(p, paints.size()) << "the request at " << r - start << " us was never painted";
            EXPECT_LE(paints[p] - r, FRAME + TICK);
        }
        EXPECT_EQ(pacer.Wait(), -1);
    }
}

// A window for the frame slots: the paint event it was asked for, and its one-shot timer.
class SlotWindow final : public FrameSlots::Window {
public:
    void Invalidate() override { ++invalidated; }
    void StartSlotTimer(int ms) override {
        ASSERT_FALSE(timerAt) << "one timer at a time";
        timerAt = fakeNow + ms * US_PER_MS;
        ++timersStarted;
    }
    void StopSlotTimer() override { timerAt = 0; }

    int invalidated = 0;
    int timersStarted = 0;
    std::int64_t timerAt = 0;  // when the timer runs out; 0 when none runs
};

TEST(FrameSlots, AWaitingPaintHasOneTimerToTheMillisecondAfterItsSlot) {
    fakeNow = 2000000;
    SlotWindow window;
    FrameSlots slots(window, FakeClock);
    slots.Request();
    EXPECT_EQ(window.invalidated, 1) << "at once after quiet";
    EXPECT_EQ(window.timerAt, 0);
    slots.Painted();
    const std::int64_t painted = fakeNow;
    fakeNow += 1500;
    slots.Request();
    slots.Request();
    EXPECT_EQ(window.invalidated, 1);
    EXPECT_EQ(window.timersStarted, 1);
    EXPECT_EQ(window.timerAt, fakeNow + (FRAME - 1500 + US_PER_MS - 1) / US_PER_MS * US_PER_MS);
    EXPECT_GE(window.timerAt, painted + FRAME) << "never before the slot";
    fakeNow = window.timerAt;
    slots.SlotCame();
    EXPECT_EQ(window.invalidated, 2);
    EXPECT_EQ(window.timerAt, 0);
    slots.Painted();

    // A request that finds its slot come before the timer does paints at once and stops the timer.
    fakeNow += FRAME / 2;
    slots.Request();
    EXPECT_NE(window.timerAt, 0);
    fakeNow += FRAME - FRAME / 2;
    slots.Request();
    EXPECT_EQ(window.invalidated, 3);
    EXPECT_EQ(window.timerAt, 0);
}

// A read slice painted when the slot came, and a request after it found the timer running: the timer
// that then runs out waits again, for the slot after that paint.
TEST(FrameSlots, ATimerThatAPaintOvertookWaitsForTheNextSlot) {
    fakeNow = 3000000;
    SlotWindow window;
    FrameSlots slots(window, FakeClock);
    slots.Request();
    slots.Painted();
    fakeNow += 1000;
    slots.Request();
    const std::int64_t firstTimer = window.timerAt;
    fakeNow += FRAME - 1000;
    ASSERT_TRUE(slots.Due());
    slots.Painted();  // the slice's paint
    const std::int64_t painted = fakeNow;
    fakeNow += 500;
    slots.Request();
    EXPECT_EQ(window.timerAt, firstTimer) << "the running timer serves it";
    fakeNow = firstTimer;
    slots.SlotCame();
    EXPECT_EQ(window.invalidated, 1) << "not due yet";
    EXPECT_GE(window.timerAt, painted + FRAME);
    EXPECT_LT(window.timerAt, painted + FRAME + US_PER_MS);
    fakeNow = window.timerAt;
    slots.SlotCame();
    EXPECT_EQ(window.invalidated, 2);
}

}  // namespace
