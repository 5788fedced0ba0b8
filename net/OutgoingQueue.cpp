// The outgoing queue and its count of waiting reply bytes.
#include "net/OutgoingQueue.h"

#include <algorithm>

void OutgoingQueue::Add(const std::uint8_t* data, int len, bool reply) {
    if (len <= 0) return;
    // Positions count from the first byte since the last Clear, so they stay right when Taken
    // moves the waiting bytes to the front.
    const std::uint64_t from = taken + Size();
    bytes.insert(bytes.end(), data, data + len);
    if (!reply) return;
    replies += static_cast<std::size_t>(len);
    if (!replySpans.empty() && replySpans.back().to == from)
        replySpans.back().to += static_cast<std::uint64_t>(len);
    else
        replySpans.push_back(Span{from, from + static_cast<std::uint64_t>(len)});
}

const std::uint8_t* OutgoingQueue::Front() const { return bytes.data() + head; }

std::size_t OutgoingQueue::Size() const { return bytes.size() - head; }

std::size_t OutgoingQueue::Replies() const { return replies; }

void OutgoingQueue::Taken(std::size_t n) {
    n = std::min(n, Size());
    const std::uint64_t end = taken + n;
    // With a run from 10 to 16 and end at 13, three bytes leave replies, the run becomes 13 to 16
    // and the loop stops.
    while (!replySpans.empty() && replySpans.front().from < end) {
        Span& s = replySpans.front();
        const std::uint64_t upTo = std::min(s.to, end);
        replies -= static_cast<std::size_t>(upTo - s.from);
        s.from = upTo;
        if (s.from < s.to) break;
        replySpans.pop_front();
    }
    taken = end;
    head += n;
    if (head == bytes.size()) {
        bytes.clear();
        head = 0;
    } else if (head >= bytes.size() / 2) {  // what went out makes room, so the queue stays bounded
        // Moving only once half is spent keeps the copying small. It makes an earlier result of
        // Front invalid, as Add may.
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

void OutgoingQueue::Clear() {
    // clear() would keep the capacity; swapping with an empty container releases it.
    std::vector<std::uint8_t>().swap(bytes);
    std::deque<Span>().swap(replySpans);
    head = 0;
    taken = 0;
    replies = 0;
}
