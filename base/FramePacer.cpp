// The frame pacer's slots: a paint at once after quiet, then one paint per frame while requests come;
// a window's slot timer.
#include "base/FramePacer.h"

#include <chrono>

FramePacer::FramePacer(Clock clock, std::int64_t frameUs) : now(clock), frame(frameUs), lastPaint(clock() - frameUs) {}

bool FramePacer::Request() {
    waiting = true;
    return now() - lastPaint >= frame;
}

std::int64_t FramePacer::Wait() const {
    if (!waiting) return -1;
    const std::int64_t left = lastPaint + frame - now();
    return left > 0 ? left : 0;
}

void FramePacer::Painted() {
    waiting = false;
    lastPaint = now();
}

FrameSlots::FrameSlots(Window& w, FramePacer::Clock clock) : window(w), pacer(clock) {}

// A paint at once ends the wait for a slot that another request started.
void FrameSlots::Request() {
    if (pacer.Request()) {
        if (timing) window.StopSlotTimer();
        timing = false;
        window.Invalidate();
    } else if (!timing) {
        WaitForTheSlot();
    }
}

void FrameSlots::SlotCame() {
    if (timing) window.StopSlotTimer();
    timing = false;
    if (pacer.Due()) window.Invalidate();
    else if (pacer.Wait() > 0) WaitForTheSlot();
}

// To the millisecond after the slot, never before it.
void FrameSlots::WaitForTheSlot() {
    timing = true;
    window.StartSlotTimer(static_cast<int>((pacer.Wait() + US_PER_MS - 1) / US_PER_MS));
}

std::int64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
