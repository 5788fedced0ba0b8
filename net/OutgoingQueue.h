// The outgoing queue: bytes for the host that the link has not taken yet, in the order they were made,
// with a count of the option replies among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class OutgoingQueue {
public:
    void Add(const std::uint8_t* data, int len, bool reply);
    const std::uint8_t* Front() const;  // the first waiting byte
    std::size_t Size() const;           // bytes waiting
    std::size_t Replies() const;        // of them, bytes of option replies
    void Taken(std::size_t n);          // the first n waiting bytes went out
    void Clear();                       // everything dropped and its memory freed

private:
    // A run of reply bytes, as positions counted from the first byte ever added.
    struct Span {
        std::uint64_t from;
        std::uint64_t to;
    };

    std::vector<std::uint8_t> bytes;  // allocated on first use, freed when cleared
    std::size_t head = 0;             // first byte of bytes not yet taken
    std::uint64_t taken = 0;          // bytes taken since the last clear
    std::deque<Span> replySpans;      // the reply runs not wholly taken, oldest first
    std::size_t replies = 0;
};
