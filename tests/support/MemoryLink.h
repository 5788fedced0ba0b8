// A link in memory for the tests: the host's bytes are handed in, what the session writes is kept, and
// the host takes only as much as it is given room for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "net/Connection.h"
#include "net/Link.h"
#include "net/TelnetSession.h"

// The far end is the test: Deliver gives the session bytes to read, Take what it wrote; room is how
// many more bytes the link takes before it takes none (unbounded unless set), Drain gives more.
class MemoryLink : public Link {
public:
    struct Peer {
        LinkEvents* events = nullptr;  // told of arrivals and of room, as the link asks
        std::string toSession;         // bytes the session has not read yet
        std::string written;           // what the session wrote, not yet taken
        std::size_t room = std::numeric_limits<std::size_t>::max();
        bool wantWrites = false;
        bool wantReads = true;
        bool closed = false;
    };

    explicit MemoryLink(Peer& peer) : p(peer) {}

    int Read(std::uint8_t* buffer, int n) override {
        const std::size_t count = std::min(p.toSession.size(), static_cast<std::size_t>(std::max(n, 0)));
        std::copy_n(p.toSession.begin(), count, buffer);
        p.toSession.erase(0, count);
        return static_cast<int>(count);
    }
    int Write(const std::uint8_t* data, int n) override {
        if (p.closed) return -1;
        const std::size_t count = std::min(p.room, static_cast<std::size_t>(n));
        p.written.append(reinterpret_cast<const char*>(data), count);
        p.room -= count;
        return static_cast<int>(count);
    }
    void WantWrites(bool on) override { p.wantWrites = on; }
    void WantReads(bool on) override { p.wantReads = on; }
    void Close() override { p.closed = true; }

private:
    Peer& p;
};

// The host's side of a memory link.
struct MemoryPeer : MemoryLink::Peer {
    // The session carried by a link to this host, told that its connect was made.
    void Connect(TelnetSession& session, LinkEvents& told) {
        events = &told;
        session.Attach(std::make_unique<MemoryLink>(*this));
        told.LinkConnected();
    }
    void Connect(Connection& connection) { Connect(connection.telnet, connection); }
    // Bytes arrive; the session is told while it reads.
    void Deliver(const std::string& bytes) {
        toSession += bytes;
        if (wantReads && events) events->LinkReadable();
    }
    // The host reads up to n more bytes: room for them, and the session told while it waits for room.
    void Drain(std::size_t n) {
        DrainUntold(n);
        if (wantWrites && events) events->LinkWritable();
    }
    // Room for n more bytes that the session is not told of, as a socket that frees too little of its
    // send buffer to count as writable.
    void DrainUntold(std::size_t n) { room = (room == std::numeric_limits<std::size_t>::max() ? 0 : room) + n; }
    std::string Take() {
        std::string out;
        out.swap(written);
        return out;
    }
};
