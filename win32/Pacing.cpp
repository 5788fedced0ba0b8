// Keeping up with the host: its data read in slices that leave input first, and repaints paced to frames.
//
// GetMessage hands out posted messages before input, and input before WM_PAINT and WM_TIMER. A socket
// that keeps FD_READ on posts another notice after every read that leaves data behind, so one would
// always wait ahead of the keyboard. So on FD_READ the notice is switched off and the socket drained
// in slices: reads, each one the notification's whole work, while no input waits and a few
// milliseconds last, with a paint whenever its frame slot has come. Input is looked for every few
// reads, not before each: under wine every look is a request to its server. The link reads its socket
// in large pieces and keeps what the session has not read yet, so the drain ends only when the link
// holds nothing and a read finds the socket empty: no byte already read waits for a notice that will
// not come. The next slice runs from the idle main loop or from a timer, which ranks below input and
// also fires inside the modal loops of menus, boxes, dialogs and the moving and sizing of the window.
// Once all is read FD_READ is on again, or a close that came meanwhile is delivered then, after the
// data before it.
#include "win32/Win32.h"

#include "base/FramePacer.h"
#include "base/Timers.h"
#include "shell/PelorinApp.h"

namespace {

struct Drain {
    bool on = false;         // FD_READ is off and the socket is being drained
    SOCKET socket = INVALID_SOCKET;
    HWND window = nullptr;
    bool closeWaits = false;  // FD_CLOSE came while draining
    int closeError = 0;
} drain;

// The main window's frame slots: its paint and TIMER_FRAME.
class SlotWindow final : public FrameSlots::Window {
public:
    HWND window = nullptr;
    void Invalidate() override { InvalidateRect(window, nullptr, FALSE); }
    void StartSlotTimer(int ms) override { SetTimer(window, TIMER_FRAME, static_cast<UINT>(ms), nullptr); }
    void StopSlotTimer() override { KillTimer(window, TIMER_FRAME); }
};

FrameSlots& Frames(HWND window) {
    static SlotWindow slotWindow;
    static FrameSlots slots(slotWindow, SteadyMicroseconds);
    slotWindow.window = window;
    return slots;
}

bool InputWaits() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

void PaintIfDue(HWND window) {
    if (!Frames(window).Due()) return;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

bool Draining(SOCKET socket) { return drain.on && drain.socket == socket; }

void BeginDrain(HWND window, SOCKET socket) {
    drain.on = true;
    drain.socket = socket;
    drain.window = window;
    winui::WatchReads(socket, false);
}

// All is read: the close that waited, or else the socket's notices as before. A socket the host has
// closed keeps FD_READ off, as switching it on would post its close again.
void Drained() {
    KillTimer(drain.window, TIMER_READS);
    const Drain ended = drain;
    drain = Drain{};
    if (!ended.closeWaits) {
        winui::WatchReads(ended.socket, true);
    } else if (pApp->telnet.Socket() == static_cast<int>(ended.socket)) {
        pApp->OnSocketEvent(SN_CLOSE, ended.closeError);
    }
}

// A read that found the link holding nothing and took no byte from the socket found the socket
// empty: that ends the drain.
void Slice() {
    const std::int64_t start = SteadyMicroseconds();
    std::int64_t lookedAt = start;
    int unlooked = READS_A_LOOK;  // input is looked for before the first read
    while (drain.on) {
        // The session reads again once its replies drain: till then only the timer looks in, also
        // from the modal loops, and the idle loop waits for messages (ReadsWait).
        if (pApp->telnet.ReadsHeld()) break;
        if (pApp->inErrorBox || pApp->telnet.Socket() != static_cast<int>(drain.socket)) {
            // Nothing is read any more: the notices stay off.
            KillTimer(drain.window, TIMER_READS);
            drain = Drain{};
            return;
        }
        const std::int64_t now = SteadyMicroseconds();
        if (unlooked >= READS_A_LOOK || now - lookedAt >= LOOK_US) {
            if (InputWaits()) break;
            unlooked = 0;
            lookedAt = now;
        }
        const bool held = pApp->telnet.Buffered();
        const std::uint64_t received = pApp->telnet.ReceivedCount();
        pApp->OnSocketEvent(SN_READ, 0);
        ++unlooked;
        if (!drain.on) return;
        if (!held && !pApp->telnet.ReadsHeld() && pApp->telnet.ReceivedCount() == received &&
            pApp->telnet.Socket() == static_cast<int>(drain.socket)) {
            Drained();
            return;
        }
        PaintIfDue(drain.window);
        if (SteadyMicroseconds() - start >= SLICE_US) break;
    }
    if (drain.on) SetTimer(drain.window, TIMER_READS, USER_TIMER_MINIMUM, nullptr);
}

}  // namespace

namespace winui {

// A close waits for the drain that runs, and for one it starts while the link still holds bytes. Other
// notices go to the session at once; one that read (a TLS link's, at room to write) may have left
// bytes in the link, which are drained as if FD_READ had come.
void TakeSocketNotice(HWND window, WPARAM socket, LPARAM notice) {
    const int event = WSAGETSELECTEVENT(notice);
    const int error = WSAGETSELECTERROR(notice);
    const SOCKET s = static_cast<SOCKET>(socket);
    const bool close = event == FD_CLOSE && (Draining(s) || pApp->telnet.Buffered());
    if (close || (event == FD_READ && error == 0)) {
        const bool running = Draining(s);  // a FD_READ then was posted before the notices went off
        if (!running) BeginDrain(window, s);
        if (close) {
            drain.closeWaits = true;
            drain.closeError = error;
        }
        if (!running) Slice();
        return;
    }
    pApp->OnSocketEvent(event, error);
    if (!drain.on && pApp->telnet.Socket() == static_cast<int>(s) && pApp->telnet.Buffered()) {
        BeginDrain(window, s);
        Slice();
    }
}

bool ReadsWait() { return drain.on && !pApp->telnet.ReadsHeld(); }

void ResumeReads() {
    if (drain.on) Slice();
}

void ForgetReads(SOCKET socket) {
    if (!drain.on || drain.socket != socket) return;
    KillTimer(drain.window, TIMER_READS);
    drain = Drain{};
}

bool TakeTimer(HWND window, WPARAM id) {
    if (id == static_cast<WPARAM>(TIMER_READS)) {
        ResumeReads();
        return true;
    }
    if (id != static_cast<WPARAM>(TIMER_FRAME)) return false;
    Frames(window).SlotCame();
    return true;
}

// A drain's slice paints as soon as the slot comes; the timer paints when none runs by then.
void PaceRepaint(HWND window) { Frames(window).Request(); }

void Painted(HWND window) { Frames(window).Painted(); }

}  // namespace winui
