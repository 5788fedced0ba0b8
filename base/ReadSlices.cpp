// The drain of the session's socket in slices: when it starts, what a slice reads and looks at, and when
// the drain ends.
#include "base/ReadSlices.h"

ReadSlices::ReadSlices(Layer& l, Clock c, std::int64_t length) : layer(l), clock(c), sliceUs(length) {}

// A notice that comes while the socket is drained was given before its notices stopped.
void ReadSlices::DataCame(int socket) {
    if (Draining(socket)) return;
    Begin(socket);
    Slice();
}

bool ReadSlices::CloseCame(int socket, int error) {
    const bool running = Draining(socket);
    if (!running && !layer.Session().LinkHoldsBytes()) return false;
    if (!running) Begin(socket);
    closeWaits = error;
    if (!running) Slice();
    return true;
}

void ReadSlices::NoticeTaken(int socket) {
    const SessionReads& session = layer.Session();
    if (on || !session.IsSessionSocket(socket) || !session.LinkHoldsBytes()) return;
    Begin(socket);
    Slice();
}

// The read that resumes held reads comes after this: what it leaves in the link is looked at later.
void ReadSlices::ReadsWatched(int socket) {
    if (!on) rewatched = socket;
    layer.SliceLater(Next::Soon);
}

void ReadSlices::Resume() {
    const int socket = rewatched;
    rewatched = -1;
    if (on) Slice();
    else if (socket != -1) NoticeTaken(socket);
}

void ReadSlices::Forget(int socket) {
    if (!Draining(socket)) return;
    Stop();
}

bool ReadSlices::ReadsWait() const { return on && !layer.Session().ReadsHeld(); }

void ReadSlices::Begin(int socket) {
    on = true;
    drained = socket;
    closeWaits.reset();
    layer.DrainStarts(socket);
}

// Reads while no input waits, no paint that ends the slice is due and the slice lasts. The link holding
// nothing before a read and taking nothing from the socket in it means the socket is empty too.
void ReadSlices::Slice() {
    const std::int64_t start = clock();
    std::int64_t lookedAt = start;
    int unlooked = READS_A_LOOK;  // input is looked for before the first read
    while (on) {
        const SessionReads& session = layer.Session();
        if (session.ReadsHeld()) {
            layer.SliceLater(Next::WhenReadsResume);
            return;
        }
        if (session.InErrorBox() || !session.IsSessionSocket(drained)) {
            Stop();
            return;
        }
        const std::int64_t now = clock();
        if (unlooked >= READS_A_LOOK || now - lookedAt >= LOOK_US) {
            if (layer.InputWaits()) break;
            unlooked = 0;
            lookedAt = now;
        }
        const bool held = session.LinkHoldsBytes();
        if (!held && !layer.SocketReadable(drained)) {
            Drained();
            return;
        }
        const std::uint64_t received = session.ReceivedCount();
        layer.Read(drained);
        ++unlooked;
        if (!on) return;  // the read gave the socket up
        if (!held && !session.ReadsHeld() && session.ReceivedCount() == received &&
            session.IsSessionSocket(drained)) {
            Drained();
            return;
        }
        if (layer.PaintDue() && !layer.PaintNow()) break;
        if (clock() - start >= sliceUs) break;
    }
    if (on) layer.SliceLater(Next::Soon);
}

// The close that waited is handed on after the data before it.
void ReadSlices::Drained() {
    const int socket = drained;
    const std::optional<int> close = closeWaits;
    Stop();
    layer.DrainEnds(socket, close);
}

void ReadSlices::Stop() {
    on = false;
    drained = -1;
    closeWaits.reset();
    layer.SliceLater(Next::Never);
}
