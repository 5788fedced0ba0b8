// The pacer's rule of when the next line may go: after the host's echo of the line end, its answer and
// a quiet spell; after a fixed delay; or, for a host that sent nothing at all, without pacing.
#include "base/Pacer.h"

#include <algorithm>
#include <utility>

void Pacer::Start(std::vector<std::string> pieces, const PaceTimes& times) {
    lines = std::move(pieces);
    t = times;
    active = !lines.empty();
    unpaced = t.mode == PasteMode::None;
    next = 0;
    wait = Wait::Nothing;
    heard = false;
    held.clear();
    untaken.clear();
}

void Pacer::Gone(std::int64_t now, std::uint64_t takenAt) {
    const bool lineEnd = !Next().empty() && Next().back() == '\r';
    ++next;
    lineEndAt = now;
    heard = false;
    wait = lineEnd ? Wait::Echo : Wait::Nothing;
    if (takenAt > linkTaken) untaken.push_back(takenAt);
}

void Pacer::LinkTook(std::uint64_t taken) {
    linkTaken = taken;
    while (!untaken.empty() && untaken.front() <= taken) untaken.pop_front();
}

// Each line's bytes end at its takenAt: of a line taken in part, only its last bytes wait.
std::uint64_t Pacer::UntakenBytes() const {
    std::uint64_t n = 0;
    std::size_t line = static_cast<std::size_t>(next) - untaken.size();
    for (const std::uint64_t at : untaken) n += std::min<std::uint64_t>(lines[line++].size(), at - linkTaken);
    return n;
}

// The echo of the line end is the first line feed after it; the answer is any byte after that echo.
void Pacer::HostBytes(const std::uint8_t* data, int n, std::int64_t now) {
    if (!active || wait == Wait::Nothing || n <= 0) return;
    for (int i = 0; i < n; ++i) {
        if (wait == Wait::Echo && data[i] == '\n') {
            wait = Wait::Answer;
        } else if (wait == Wait::Answer) {
            wait = Wait::Quiet;
        }
    }
    heard = true;
    lastByteAt = now;
}

// A line end that heard nothing at all for the wait makes the rest go unpaced. A host that echoes but
// sends nothing after the echo gets the next line once it has been silent for the wait: the line after
// goes paced again.
bool Pacer::Ready(std::int64_t now) {
    if (t.mode == PasteMode::Prompt && wait != Wait::Nothing && !heard && now >= lineEndAt + t.wait) unpaced = true;
    if (unpaced || wait == Wait::Nothing) return true;
    if (t.mode == PasteMode::Delay) return now >= lineEndAt + t.delay;
    if (wait == Wait::Quiet) return now >= lastByteAt + t.quiet;
    return heard && now >= lastByteAt + t.wait;
}

bool Pacer::Due(std::int64_t now) { return active && next < Total() && Ready(now); }

bool Pacer::Answered(std::int64_t now) { return active && next == Total() && Ready(now); }

bool Pacer::Done(std::int64_t now) { return Answered(now) && untaken.empty(); }

std::int64_t Pacer::Deadline() const {
    if (!active) return NEVER;
    if (unpaced || wait == Wait::Nothing) return lineEndAt;
    if (t.mode == PasteMode::Delay) return lineEndAt + t.delay;
    if (wait == Wait::Quiet) return lastByteAt + t.quiet;
    return heard ? lastByteAt + t.wait : lineEndAt + t.wait;
}

void Pacer::Stop() {
    std::vector<std::string>().swap(lines);
    std::string().swap(held);
    untaken.clear();
    active = false;
    unpaced = false;
    next = 0;
    wait = Wait::Nothing;
}
