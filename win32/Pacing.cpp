// Keeping up with the host: its data read in slices that leave input first, and repaints paced to frames.
//
// GetMessage hands out posted messages before input, and input before WM_PAINT and WM_TIMER. A socket
// that keeps FD_READ on posts another notice after every read that leaves data behind, so one would
// always wait ahead of the keyboard. So on FD_READ the notice is switched off and the socket drained
// in slices: reads, each one the notification's whole work, while no input waits and a few
// milliseconds last, with a paint whenever its frame slot has come. The next slice runs from the idle
// main loop or from a timer, which ranks below input and also fires inside the modal loops of menus,
// boxes, dialogs and the moving and sizing of the window. Once the socket is empty FD_READ is on again,
// and a close that came meanwhile is delivered then, after the data before it.
#include "win32/Win32.h"

#include "shell/FramePacer.h"
#include "shell/PelorinApp.h"

namespace {

constexpr std::int64_t SLICE_US = 8000;
constexpr UINT_PTR TIMER_READS = 0x7E01;  // the next slice, below input
constexpr UINT_PTR TIMER_FRAME = 0x7E02;  // a paint that waits for its slot
constexpr std::int64_t US_PER_MS = 1000;

struct Drain {
    bool on = false;         // FD_READ is off and the socket is being drained
    SOCKET socket = INVALID_SOCKET;
    HWND window = nullptr;
    bool closeWaits = false;  // FD_CLOSE came while draining
    int closeError = 0;
} drain;

bool frameTimer = false;  // TIMER_FRAME runs

FramePacer& Frames() {
    static FramePacer pacer(SteadyMicroseconds);
    return pacer;
}

void WaitForTheSlot(HWND window) {
    frameTimer = true;
    SetTimer(window, TIMER_FRAME, static_cast<UINT>((Frames().Wait() + US_PER_MS - 1) / US_PER_MS), nullptr);
}

bool InputWaits() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

int Waiting(SOCKET s) {
    u_long bytes = 0;
    return ioctlsocket(s, FIONREAD, &bytes) == 0 ? static_cast<int>(bytes) : 0;
}

void PaintIfDue(HWND window) {
    if (!Frames().Due()) return;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

// The socket is empty (or gone): its notices as before, and the close that waited.
void Drained() {
    KillTimer(drain.window, TIMER_READS);
    const Drain ended = drain;
    drain = Drain{};
    winui::WatchReads(ended.socket, true);
    if (ended.closeWaits && pApp->telnet.Socket() == static_cast<int>(ended.socket))
        pApp->OnSocketEvent(SN_CLOSE, ended.closeError);
}

void Slice() {
    const std::int64_t end = SteadyMicroseconds() + SLICE_US;
    while (drain.on && !InputWaits()) {
        // The session reads again once its replies drain: till then only the timer looks in, also
        // from the modal loops, and the idle loop waits for messages (ReadsWait).
        if (pApp->telnet.ReadsHeld()) break;
        if (pApp->inErrorBox || pApp->telnet.Socket() != static_cast<int>(drain.socket)) {
            // Nothing is read any more: the notices stay off.
            KillTimer(drain.window, TIMER_READS);
            drain = Drain{};
            return;
        }
        if (Waiting(drain.socket) == 0) {
            Drained();
            return;
        }
        pApp->OnSocketEvent(SN_READ, 0);
        PaintIfDue(drain.window);
        if (SteadyMicroseconds() >= end) break;
    }
    if (drain.on) SetTimer(drain.window, TIMER_READS, USER_TIMER_MINIMUM, nullptr);
}

}  // namespace

namespace winui {

bool TakeSocketNotice(HWND window, WPARAM socket, LPARAM notice) {
    const int event = WSAGETSELECTEVENT(notice);
    const int error = WSAGETSELECTERROR(notice);
    if (event == FD_CLOSE && drain.on && drain.socket == socket) {
        drain.closeWaits = true;
        drain.closeError = error;
        return true;
    }
    if (event != FD_READ || error != 0) return false;
    if (drain.on) return true;  // posted before the notices went off
    drain.on = true;
    drain.socket = static_cast<SOCKET>(socket);
    drain.window = window;
    WatchReads(drain.socket, false);
    Slice();
    return true;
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
    if (id == TIMER_READS) {
        ResumeReads();
        return true;
    }
    if (id != TIMER_FRAME) return false;
    KillTimer(window, TIMER_FRAME);
    frameTimer = false;
    // A paint that ran meanwhile may have moved the slot on.
    if (Frames().Due()) InvalidateRect(window, nullptr, FALSE);
    else if (Frames().Wait() > 0) WaitForTheSlot(window);
    return true;
}

void PaceRepaint(HWND window) {
    if (Frames().Request()) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    // A drain's slice paints as soon as the slot comes; the timer paints when none runs by then.
    if (!frameTimer) WaitForTheSlot(window);
}

void Painted() { Frames().Painted(); }

}  // namespace winui
