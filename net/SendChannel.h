// What sending needs of the connection: whether there is one to send to, room, the bytes, and the
// counts the pace of sent lines goes by. The connection implements it.
#pragma once

#include <cstdint>

class SendChannel {
public:
    virtual ~SendChannel() = default;
    // A connection to send to: a link held and no end told since it was attached or connected, or a
    // connect under way.
    virtual bool CanSend() const = 0;
    virtual bool HasRoomFor(int n) const = 0;  // so many more bytes fit beside what waits for the host
    virtual int SendBytes(const std::uint8_t* data, int n) = 0;  // below 0 when the link lost them
    virtual std::uint64_t TakenCount() const = 0;  // the bytes the link has taken in all
    virtual std::uint64_t Queued() const = 0;      // the bytes waiting for the link
    virtual std::uint64_t Replies() const = 0;     // of them, the option replies
};
