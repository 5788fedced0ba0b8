// Paced sending: the lines of a paste or a re-send handed to the host as the pacer allows, their
// progress in the status row and the title, and their stop.
#include <algorithm>
#include <string>
#include <utility>

#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

std::string NotSent(int lines, const Pacer& pacer) {
    return std::to_string(lines) + " of " + std::to_string(pacer.Total()) + " lines not sent";
}

}  // namespace

bool PelorinApp::SendLines(std::vector<std::string> lines) {
    if (pacer.Active()) {
        plat::Beep();
        ShowPassingMessage("Lines are being sent: wait for them, or stop sending first");
        return false;
    }
    PaceTimes times{settings.pasteMode, settings.pasteQuiet, settings.pasteWait, settings.pasteDelay};
    pacer.Start(std::move(lines), times);
    shownLine = 0;
    PaceStep();
    return true;
}

// Each line goes whole, when the link has room for it; without room the pacer waits for the link to
// take what waits (LinkWritable), with no timer running. A line is sent once the link has taken its
// last byte, after every byte that waited before it: the sending is over only then. The timer is
// started again only for an earlier moment: one that runs out early looks again and waits on.
void PelorinApp::PaceStep() {
    if (!pacer.Active()) return;
    const std::int64_t now = plat::NowMs();
    pacer.LinkTook(telnet.TakenCount());
    while (pacer.Due(now) && telnet.HasRoomFor(static_cast<int>(pacer.Next().size()))) {
        const std::string& line = pacer.Next();
        const int n = static_cast<int>(line.size());
        const std::uint64_t takenAt = telnet.TakenCount() + telnet.Queued() + static_cast<std::uint64_t>(n);
        ++sendingDirect;
        const bool taken = SendText(line.data(), n);
        --sendingDirect;
        if (!taken) break;
        editor.CountEchoes(line.data(), n);
        pacer.Gone(now, takenAt);
        pacer.LinkTook(telnet.TakenCount());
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
        plat::StopTimer(hwnd, TIMER_PACE);
    } else if (paceTimerAt == Pacer::NEVER || due < paceTimerAt || paceTimerAt <= now) {
        paceTimerAt = std::max(due, now + 1);
        plat::StartTimer(hwnd, TIMER_PACE, static_cast<int>(paceTimerAt - now));
    }
    if (pacer.Current() == shownLine) return;
    shownLine = pacer.Current();
    plat::SetTitle(hwnd, WindowTitle());
    Repaint();
}

std::string PelorinApp::EndPacing() {
    std::string held = pacer.Held();
    pacer.Stop();
    paceTimerAt = Pacer::NEVER;
    plat::StopTimer(hwnd, TIMER_PACE);
    shownLine = 0;
    plat::SetTitle(hwnd, WindowTitle());
    Repaint();
    return held;
}

// The keys held meanwhile go at once, in the order they were typed, behind the lines handed over
// already: those still go, and only the lines not handed over count as not sent.
void PelorinApp::StopSending() {
    if (!pacer.Active()) return;
    const std::string message = "Sending stopped: " + NotSent(pacer.Left(), pacer);
    const std::string held = EndPacing();
    ShowPassingMessage(message);
    if (!held.empty()) SendText(held.data(), static_cast<int>(held.size()));
}

// What never left the program is known; what the system took and the host never read is not. Typed
// bytes are what waited in the outgoing queue beside the lines, and the keys held behind them.
void PelorinApp::SendingEnded() {
    std::uint64_t typed = telnet.Queued() - telnet.Replies();
    if (pacer.Active()) {
        pacer.LinkTook(telnet.TakenCount());
        typed = typed - pacer.UntakenBytes() + pacer.Held().size();
        const std::string message = "Sending stopped, the connection ended: " + NotSent(pacer.Unsent(), pacer);
        EndPacing();
        ShowPassingMessage(message);
    }
    if (typed > 0) LogPrintf("%s typed bytes not sent", std::to_string(typed).c_str());
}

std::string PelorinApp::WindowTitle() const {
    const std::string title = LinkTitle(link);
    if (!pacer.Active()) return title;
    return title + " - sending " + std::to_string(pacer.Current()) + " of " + std::to_string(pacer.Total());
}
