// Keeping up with the host: its data read in slices that leave input first, and repaints paced to frames.
//
// GetMessage hands out posted messages before input, and input before WM_PAINT and WM_TIMER. A socket
// that keeps FD_READ on posts another notice after every read that leaves data behind, so one would
// always wait ahead of the keyboard. So the notices of the session's socket go to the read slices
// (base/ReadSlices.h): FD_READ is off while the socket is drained, input is looked for with
// GetQueueStatus (under wine every look is a request to its server, so seldom), a paint whose frame
// slot has come is made at once with UpdateWindow, and the next slice runs from the idle main loop or
// from TIMER_READS, which ranks below input and also fires inside the modal loops of menus, boxes,
// dialogs and the moving and sizing of the window. Windows cannot tell an empty socket without a
// request of its own (FIONREAD): a read that takes nothing tells it. Once all is read FD_READ is on
// again, or a close that came meanwhile is delivered then, after the data before it; a socket the host
// has closed keeps FD_READ off, as switching it on would post its close again.
#include "win32/Win32.h"

#include "base/FramePacer.h"
#include "base/ReadSlices.h"
#include "base/Timers.h"
#include "shell/PelorinApp.h"

namespace {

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

class MessageReads final : public ReadSlices::Layer {
public:
    HWND window = nullptr;
    const SessionReads& Session() const override { return *pApp; }
    bool InputWaits() override { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }
    bool SocketReadable(int) override { return true; }
    void Read(int) override { pApp->OnSocketEvent(SN_READ, 0); }
    bool PaintDue() override { return Frames(window).Due(); }
    bool PaintNow() override {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        return true;
    }
    void DrainStarts(int socket) override { winui::WatchReads(static_cast<SOCKET>(socket), false); }
    void DrainEnds(int socket, std::optional<int> closeError) override {
        if (closeError) pApp->OnSocketEvent(SN_CLOSE, *closeError);
        else winui::WatchReads(static_cast<SOCKET>(socket), true);
    }
    void SliceLater(ReadSlices::Next next) override {
        if (next == ReadSlices::Next::Never) KillTimer(window, TIMER_READS);
        else if (next == ReadSlices::Next::Soon) SetTimer(window, TIMER_READS, USER_TIMER_MINIMUM, nullptr);
        else SetTimer(window, TIMER_READS, HELD_READS_LOOK_MS, nullptr);
    }
};

MessageReads& Reads() {
    static MessageReads layer;
    return layer;
}

ReadSlices& Slices() {
    static ReadSlices slices(Reads(), SteadyMicroseconds, SLICE_US);
    return slices;
}

}  // namespace

namespace winui {

// FD_READ starts a drain, FD_CLOSE waits for one; the other notices go to the session at once.
void TakeSocketNotice(HWND window, WPARAM socket, LPARAM notice) {
    const int event = WSAGETSELECTEVENT(notice);
    const int error = WSAGETSELECTERROR(notice);
    const int s = static_cast<int>(socket);
    Reads().window = window;
    if (event == FD_READ && error == 0) {
        Slices().DataCame(s);
        return;
    }
    if (event == FD_CLOSE && Slices().CloseCame(s, error)) return;
    pApp->OnSocketEvent(event, error);
    Slices().NoticeTaken(s);
}

bool ReadsWait() { return Slices().ReadsWait(); }

void ResumeReads() { Slices().Resume(); }

void ForgetReads(SOCKET socket) { Slices().Forget(static_cast<int>(socket)); }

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
