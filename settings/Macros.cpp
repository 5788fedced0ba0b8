// Macros: lookup by name, and playback one line per tick of the macro timer.
#include "shell/PelorinApp.h"

std::string AppSettings::FindMacro(const std::string& name) const {
    auto it = macros.find(LowerCase(name));
    return it == macros.end() ? std::string() : it->second;
}

// Plays from macroPos up to and including the next escaped line end, or to the end of the text; the
// tick that finds nothing left stops the timer. A tick without a connection to send to types nothing
// and keeps the place, without a beep. macroPos moves past each character before it is typed, so a
// tick that arrives while a character's handler runs a modal box goes on from there.
void PelorinApp::PlayMacroStep(plat::WindowHandle window) {
    const std::size_t length = macroText.size();
    if (macroPos >= length) {
        plat::StopTimer(window, TIMER_MACRO);
        return;
    }
    if (!telnet.CanSend()) return;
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
