// Sending to the host: the one rule every way of sending goes by (a connection to send to, room for the
// bytes, keys held while lines are being sent), the lines of a paste or a re-send given to the host one
// at a time as it answers, and the connect-time macro typed a line at each tick. It stands between the
// editor and the connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Pacer.h"
#include "base/Platform.h"
#include "net/SendChannel.h"
#include "settings/AppSettings.h"

class Editor;

// What sending tells the program around it.
class SendingEvents {
public:
    virtual ~SendingEvents() = default;
    virtual void ShowPassingMessage(const std::string& text) = 0;  // in the status row for a while
    virtual void SendingProgress() = 0;  // another line is being sent, or none: the title and the status row
};

class Sending {
public:
    Sending(Editor& editor, SendChannel& channel, SendingEvents& events, const AppSettings& settings,
            const plat::WindowHandle& window);
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;

    // Bytes for the host, taken whole or refused whole (with a beep and the reason): without a
    // connection to send to, and when what waits for a host that is not reading would grow past its
    // bound. While lines are being sent, typed keys wait behind them, but for Ctrl+C, which stops them
    // and goes at once.
    bool SendText(const char* text, int n);
    // Whether there is a connection to send to; without one, a beep and "Not connected: use File >
    // Connect".
    bool ConnectionToSendTo();
    bool Refuse(const std::string& why);  // input refused: a beep and the reason; returns false

    // Paced sending: lines given to the host one at a time (each with its carriage return but perhaps
    // the last), keys typed meanwhile held until they are over; false when refused.
    bool SendLines(std::vector<std::string> lines);
    void PaceStep();       // the host spoke, the link took bytes or the pace timer ran out
    void PaceTimerRanOut();
    void HostBytes(const std::uint8_t* data, int n);  // the data bytes of one read, after the editor's
    void StopSending();    // Edit > Stop sending, or Ctrl+C typed meanwhile
    // The connection ended: what was not sent is dropped, the lines the link has not taken whole and
    // the typed bytes that never left the program counted.
    void SendingEnded();
    std::string EndPacing();  // the pacer stopped, its timer and progress gone; returns the held keys
    bool Active() const { return pacer.Active(); }

    // The macro: from macroPos to the next escaped line end at each tick of its timer.
    void PlayMacroStep(plat::WindowHandle timerWindow);

    Pacer pacer;
    std::int32_t sendingDirect = 0;  // bytes of the pacer or a macro: never held behind the lines
    std::int32_t shownLine = 0;      // the line the title names, 0 for none
    std::int64_t paceTimerAt = Pacer::NEVER;  // when the pace timer runs out
    std::string macroText;
    std::uint32_t macroPos = 0;

private:
    Editor& editor;
    SendChannel& channel;
    SendingEvents& events;
    const AppSettings& settings;
    const plat::WindowHandle& window;
};
