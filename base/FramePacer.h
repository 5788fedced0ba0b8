// The frame pacer: turns the logic's repaint requests into at most one paint per frame slot.
//
// Both desktop layers keep one. The first request after a quiet spell is painted at once, so that an
// echo shows as quickly as it comes; later requests wait for the next slot, one frame after the last
// paint, and a paint always shows the latest screen, so the last request of a burst is never lost.
// The clock is the layer's (or a test's) and counts microseconds.
#pragma once

#include <cstdint>

#include "base/Timers.h"

class FramePacer {
public:
    using Clock = std::int64_t (*)();
    explicit FramePacer(Clock clock, std::int64_t frameUs = FRAME_US);

    // A repaint is asked for. True: paint at once, the slot is free; false: the paint waits for its slot.
    bool Request();
    // Microseconds until the waiting paint is due: 0 when it is due now, -1 when none waits.
    std::int64_t Wait() const;
    bool Due() const { return Wait() == 0; }
    // A paint of the whole screen has run: what was asked for is shown, and the next slot starts now.
    void Painted();

private:
    Clock now;
    std::int64_t frame;
    std::int64_t lastPaint;
    bool waiting = false;
};

// Microseconds of a monotonic clock, the layers' clock for their pacers and read slices.
std::int64_t SteadyMicroseconds();
