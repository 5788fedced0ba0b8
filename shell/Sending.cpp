// Sending to the host: the rule every way of sending goes by, its refusals, and the macro's playback.
#include "shell/Sending.h"

#include "editor/Editor.h"
#include "net/TelnetSession.h"
#include "base/Timers.h"

namespace {

const char* const NOT_CONNECTED = "Not connected: use File > Connect";

}  // namespace

Sending::Sending(Editor& sendingEditor, SendChannel& sendingChannel, SendingEvents& sendingEvents,
                 const AppSettings& appSettings, const plat::WindowHandle& appWindow)
    : editor(sendingEditor), channel(sendingChannel), events(sendingEvents), settings(appSettings), window(appWindow) {}

// The one question every way of sending asks before it sends (or asks to send) anything.
bool Sending::ConnectionToSendTo() { return channel.CanSend() || Refuse(NOT_CONNECTED); }

// Bytes the link lost are refused too, so that nobody waits for their echo.
bool Sending::SendText(const char* text, int n) {
    constexpr char CTRL_C = 3;
    const char* const REFUSED = "Input refused: the host is not reading";
    if (!ConnectionToSendTo()) return false;
    if (pacer.Active() && sendingDirect == 0) {
        if (n == 1 && text[0] == CTRL_C) {
            StopSending();
        } else if (pacer.Held().size() + static_cast<std::size_t>(n) <= OUT_LIMIT) {
            pacer.Hold(text, n);
            return true;
        } else {
            return Refuse(REFUSED);
        }
    }
    if (!channel.HasRoomFor(n)) return Refuse(REFUSED);
    if (channel.SendBytes(reinterpret_cast<const std::uint8_t*>(text), n) < 0) return Refuse(NOT_CONNECTED);
    return true;
}

bool Sending::Refuse(const std::string& why) {
    plat::Beep();
    events.ShowPassingMessage(why);
    return false;
}

void Sending::HostBytes(const std::uint8_t* data, int n) {
    if (!pacer.Active()) return;
    pacer.HostBytes(data, n, plat::NowMs());
    PaceStep();
}

void Sending::PaceTimerRanOut() {
    paceTimerAt = Pacer::NEVER;
    PaceStep();
}

// Plays from macroPos up to and including the next escaped line end, or to the end of the text; the
// tick that finds nothing left stops the timer. A tick without a connection to send to types nothing
// and keeps the place, without a beep. macroPos moves past each character before it is typed, so a
// tick that arrives while a character's handler runs a modal box goes on from there.
void Sending::PlayMacroStep(plat::WindowHandle timerWindow) {
    const std::size_t length = macroText.size();
    if (macroPos >= length) {
        plat::StopTimer(timerWindow, TIMER_MACRO);
        return;
    }
    if (!channel.CanSend()) return;
    bool lineEnd = false;
    while (macroPos < length && !lineEnd) {
        unsigned char ch = static_cast<unsigned char>(macroText[macroPos]);
        if (ch == '\\' && macroPos + 1 < length) {
            ++macroPos;
            ch = static_cast<unsigned char>(macroText[macroPos]);
            if (ch == 'r' || ch == 'n') {
                ch = ch == 'r' ? '\r' : '\n';
                lineEnd = true;
            }
        }
        ++macroPos;
        ++sendingDirect;  // a macro keeps its own timing, never held behind paced lines
        editor.LookupKey(0, 0, 0, 0, ch);
        --sendingDirect;
    }
}
