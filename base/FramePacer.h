// The frame pacer: turns the logic's repaint requests into at most one paint per frame slot, and the
// frame slots of a window, which carry its decisions out with the window's paint and timer.
//
// Both desktop layers keep one for their window. The first request after a quiet spell is painted at
// once, so that an echo shows as quickly as it comes; later requests wait for the next slot, one frame
// after the last paint, and a paint always shows the latest screen, so the last request of a burst is
// never lost. The clock is the layer's (or a test's) and counts microseconds.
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

// A window's paints in frame slots: a request paints at once when its slot is free, else one timer
// waits for the slot, and when it comes the paint is made (or, when a paint ran meanwhile and moved the
// slot on, the timer waits again). The window asks for its paint event and runs the one-shot timer.
class FrameSlots {
public:
    class Window {
    public:
        virtual void Invalidate() = 0;            // the window's paint event is to come
        virtual void StartSlotTimer(int ms) = 0;  // SlotCame once, after ms
        virtual void StopSlotTimer() = 0;

    protected:
        ~Window() = default;
    };

    FrameSlots(Window& window, FramePacer::Clock clock);

    void Request();   // the screen is to be painted again
    void SlotCame();  // the slot's timer has run out, or a read slice found the slot come
    bool Due() const { return pacer.Due(); }  // a paint waits and its slot has come
    void Painted() { pacer.Painted(); }       // the window's paint event has painted the screen

private:
    void WaitForTheSlot();

    Window& window;
    FramePacer pacer;
    bool timing = false;  // the slot's timer runs
};

// Microseconds of a monotonic clock, the layers' clock for their pacers and read slices.
std::int64_t SteadyMicroseconds();
