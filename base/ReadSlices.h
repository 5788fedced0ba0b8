// The host's data read in slices that leave input and paints their turn: the policy both layers follow,
// each with its own notices, timers and paints.
//
// The link reads its socket in large pieces and keeps what the session has not read yet, so bytes can
// wait in it while the socket is empty, and no notice will come for them. So a notice of data starts a
// drain: the socket's notices of data stop, and reads, each one the notification's whole work, run in
// slices with the events that came meanwhile handled between them, until a read finds the link empty
// and the socket too (the layer tells an empty socket where it can, else a read that takes nothing
// from it does); then the notices of data are on again. A slice looks for input before its first read
// and then every READS_A_LOOK reads or LOOK_US, whichever comes first (a look can cost a request to
// wine's server), and ends when input waits or its time is up; a paint whose frame slot has come is
// made between two reads. The next slice runs from the layer's loop, below input. A close that comes
// while the drain runs, or while the link holds bytes, waits for them and is handed on after them.
// Reads held until the option replies drain wait for that; a socket that is no longer the session's,
// and the internal-error box, end the drain for good, the notices of data left off.
#pragma once

#include <cstdint>
#include <optional>

#include "base/Timers.h"

// What the slices ask of the session (the application answers).
class SessionReads {
public:
    virtual bool IsSessionSocket(int fd) const = 0;
    virtual bool ReadsHeld() const = 0;               // until the option replies that wait drain
    virtual bool LinkHoldsBytes() const = 0;          // read from the socket, not yet by the session
    virtual std::uint64_t ReceivedCount() const = 0;  // the bytes the link has taken from its socket
    virtual bool InErrorBox() const = 0;              // the internal-error box came: nothing is read any more

protected:
    ~SessionReads() = default;
};

class ReadSlices {
public:
    using Clock = std::int64_t (*)();  // microseconds

    // When the next slice is to run, as one ends.
    enum class Next {
        Soon,             // from the layer's loop, after what waits there
        WhenReadsResume,  // the reads are held: the layer looks again now and then
        Never,            // the drain is over
    };

    // What the layer does for the slices.
    class Layer {
    public:
        virtual const SessionReads& Session() const = 0;
        virtual bool InputWaits() = 0;
        // Whether the socket may hold data; true where only a read can tell.
        virtual bool SocketReadable(int socket) = 0;
        virtual void Read(int socket) = 0;  // one read, handled whole as the notification's own
        virtual bool PaintDue() = 0;        // the window's frame slot has come for a paint that waits
        // Paints it: true when the paint ran at once, false when it comes from the layer's loop, for
        // which the slice ends.
        virtual bool PaintNow() = 0;
        virtual void DrainStarts(int socket) = 0;  // the socket's notices of data stop
        // All is read: the notices of data again, or the close that waited for it, with its error.
        virtual void DrainEnds(int socket, std::optional<int> closeError) = 0;
        virtual void SliceLater(Next next) = 0;

    protected:
        ~Layer() = default;
    };

    ReadSlices(Layer& layer, Clock clock, std::int64_t sliceUs);

    // A notice of data on the socket: a drain starts, unless it runs.
    void DataCame(int socket);
    // A notice of the socket's close: true when it waits for the drain, which it starts when the link
    // holds bytes; false when it is to be handed on at once.
    bool CloseCame(int socket, int error);
    // Another notice of the socket went to the session, which may have left bytes in the link (a TLS
    // link's read at room to write): they are drained as if data had come.
    void NoticeTaken(int socket);
    // The socket's reads are watched again: from the layer's loop, a drain that waits runs on, or bytes
    // the link holds then are drained.
    void ReadsWatched(int socket);
    void Resume();  // the next slice, from the layer's loop or its timer
    void Forget(int socket);  // the socket is given up: its drain ends, the notices left as they are
    bool Draining(int socket) const { return on && socket == drained; }
    bool ReadsWait() const;  // a drain waits for its next slice, not for held reads

private:
    void Begin(int socket);
    void Slice();
    void Drained();
    void Stop();

    Layer& layer;
    Clock clock;
    std::int64_t sliceUs;
    bool on = false;
    int drained = -1;    // the socket being drained
    int rewatched = -1;  // a socket whose reads were watched again while none was drained
    std::optional<int> closeWaits;  // the error of a close that waits for the drain
};
