// Paced sending: the lines of a paste or a re-send handed to the host as the pacer allows, the news of
// their progress, and their stop.
#include <algorithm>
#include <string>
#include <utility>

#include "editor/Editor.h"
#include "base/DebugLog.h"
#include "shell/Sending.h"
#include "base/Timers.h"

namespace {

std::string NotSent(int lines, const Pacer& pacer) {
    return std::to_string(lines) + " of " + std::to_string(pacer.Total()) + " lines not sent";
}

}  // namespace

bool Sending::SendLines(std::vector<std::string> lines) {
    if (pacer.Active()) return Refuse("Lines are being sent: wait for them, or stop sending first");
    const PaceTimes times{settings.pasteMode, settings.pasteQuiet, settings.pasteWait, settings.pasteDelay};
    pacer.Start(std::move(lines), times);
    shownLine = 0;
    PaceStep();
    return true;
}

// Each line goes whole, when the link has room for it; without room the pacer waits for the link to
// take what waits (LinkWritable), with no timer running. A line is sent once the link has taken its
// last byte, after every byte that waited before it: the sending is over only then. The timer is
// started again only for an earlier moment: one that runs out early looks again and waits on.
void Sending::PaceStep() {
    if (!pacer.Active()) return;
    const std::int64_t now = plat::NowMs();
    pacer.LinkTook(channel.TakenCount());
    while (pacer.Due(now) && channel.HasRoomFor(static_cast<int>(pacer.Next().size()))) {
        const std::string& line = pacer.Next();
        const int n = static_cast<int>(line.size());
        const std::uint64_t takenAt = channel.TakenCount() + channel.Queued() + static_cast<std::uint64_t>(n);
        ++sendingDirect;
        const bool taken = SendText(line.data(), n);
        --sendingDirect;
        if (!taken) break;
        editor.CountEchoes(line.data(), n);
        pacer.Gone(now, takenAt);
        pacer.LinkTook(channel.TakenCount());
    }
    if (pacer.Done(now)) {
        const std::string held = EndPacing();
        if (!held.empty()) SendText(held.data(), static_cast<int>(held.size()));
        return;
    }
    // A line that is due but finds no room, and lines answered but not yet taken, wait for the link to
    // take bytes, not for the timer.
    const std::int64_t due = pacer.Due(now) || pacer.Answered(now) ? Pacer::NEVER : pacer.Deadline();
    if (due == Pacer::NEVER) {
        paceTimerAt = Pacer::NEVER;
        plat::StopTimer(window, TIMER_PACE);
    } else if (paceTimerAt == Pacer::NEVER || due < paceTimerAt || paceTimerAt <= now) {
        paceTimerAt = std::max(due, now + 1);
        plat::StartTimer(window, TIMER_PACE, static_cast<int>(paceTimerAt - now));
    }
    if (pacer.Current() == shownLine) return;
    shownLine = pacer.Current();
    events.SendingProgress();
}

std::string Sending::EndPacing() {
    std::string held = pacer.Held();
    pacer.Stop();
    paceTimerAt = Pacer::NEVER;
    plat::StopTimer(window, TIMER_PACE);
    shownLine = 0;
    events.SendingProgress();
    return held;
}

// The keys held meanwhile go at once, in the order they were typed, behind the lines handed over
// already: those still go, and only the lines not handed over count as not sent.
void Sending::StopSending() {
    if (!pacer.Active()) return;
    const std::string message = "Sending stopped: " + NotSent(pacer.Left(), pacer);
    const std::string held = EndPacing();
    events.ShowPassingMessage(message);
    if (!held.empty()) SendText(held.data(), static_cast<int>(held.size()));
}

// What never left the program is known; what the system took and the host never read is not. Typed
// bytes are what waited in the outgoing queue beside the lines, and the keys held behind them.
void Sending::SendingEnded() {
    std::uint64_t typed = channel.Queued() - channel.Replies();
    if (pacer.Active()) {
        pacer.LinkTook(channel.TakenCount());
        typed = typed - pacer.UntakenBytes() + pacer.Held().size();
        const std::string message = "Sending stopped, the connection ended: " + NotSent(pacer.Unsent(), pacer);
        EndPacing();
        events.ShowPassingMessage(message);
    }
    if (typed > 0) LogPrintf("%s typed bytes not sent", std::to_string(typed).c_str());
}
