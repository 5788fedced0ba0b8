// The frame pacer's slots: a paint at once after quiet, then one paint per frame while requests come.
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

std::int64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
