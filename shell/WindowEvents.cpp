// Window events: the command line read at window creation, size changes, keys, timers and menu commands.
#include <vector>

#include "editor/InputCodes.h"
#include "net/Address.h"
#include "settings/Version.h"
#include "shell/ConnectDialog.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

// The process exit codes handed to PostQuit: nonzero lets a calling script tell a refused command
// line from one that was answered.
constexpr int EXIT_USAGE = 1;
constexpr int EXIT_ANSWERED = 0;

const char* const USAGE_CAPTION = "pelorin command line error";
const char* const HELP_CAPTION = "pelorin";
const char* const VERSION_CAPTION = "About pelorin";

// Tokens at blanks only; runs of blanks separate like one.
std::vector<std::string> SplitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        // Trailing blanks leave start at the end of the text, so no empty token is stored;
        // OnCreate relies on that when it reads token[0]. " -s  host " gives "-s" and "host".
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

}  // namespace

// Built anew at each call because the settings location is known only at run time. It serves both
// the help answer and the refusal of a bad command line.
std::string UsageText(const AppSettings& settings) {
    std::string text;
    auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    line("pelorin - terminal emulator for Morlane");
    line(PROJECT_ADDRESS);
    line("");
    line("Usage: pelorin [-s] [host [port]] [-d:dbglevel] [-m:macname] [-l:logfile]");
    line("where:");
    line("host      is a name, an IPv4 address or an IPv6 address, bare or in brackets ([::1])");
    line("port      is a number from 1 to 65535; 23 when none is given");
    line("dbglevel  is a debug level; 60 is highest");
    line("macname   is a macro name to run at connect time");
    line("logfile   is a file that records the host's output");
    line("-s        connects over TLS (port 992 unless given)");
    line("");
    line("Settings are read from " + settings.SettingsLocationText());
    line("[Options] ConnectTimeout=seconds (10), KeepAlive=seconds (0, off), AutoReconnect=1 (0, off)");
    line("[Options] PasteMode=prompt|delay|none (prompt), PasteQuiet=ms (50), PasteWait=ms (1500),");
    line("          PasteDelay=ms (500), ConfirmPaste=0 (1, ask), LogTimestamps=1 (0), LogMode=raw|text (raw)");
    return text;
}

// Help wins over version in either order: "--version -h" moves from Version to Help, and "-h
// --version" stays at Help because Version is taken only while there is no answer yet. Other
// tokens are passed over, and text is left untouched when the answer is None.
CommandAnswer CommandLineAnswer(const std::string& commandLine, const AppSettings& settings, std::string& text) {
    CommandAnswer answer = CommandAnswer::None;
    for (const std::string& token : SplitTokens(commandLine)) {
        if (token == "--help" || token == "-h") answer = CommandAnswer::Help;
        if (token == "--version" && answer == CommandAnswer::None) answer = CommandAnswer::Version;
    }
    if (answer == CommandAnswer::Help) text = UsageText(settings);
    if (answer == CommandAnswer::Version) text = VersionLine() + "\r\n";
    return answer;
}

CommandAnswer PelorinApp::AnswerCommandLine(std::string& text) const {
    return CommandLineAnswer(commandLine, settings, text);
}

// "--help", "-h" and "--version" are answered on the terminal where the program has one, in a box
// where it has none (the help in a box of information, not of an error), and end the program with 0.
int PelorinApp::OnCreate(plat::WindowHandle window) {
    // Set before anything else, since the steps below can open boxes over hwnd, as a session log
    // that cannot be opened does.
    hwnd = window;
    std::string text;
    const CommandAnswer answer = AnswerCommandLine(text);
    // Answered before a switch is applied, so asking for help starts no timer, log or connection,
    // even beside a host name or an unknown switch.
    if (answer != CommandAnswer::None) {
        const bool help = answer == CommandAnswer::Help;
        if (!plat::PrintToTerminal(text, false))
            plat::ShowMessageBox(window, text, help ? HELP_CAPTION : VERSION_CAPTION,
                                 help ? plat::BOX_INFORMATION : plat::BOX_ABOUT);
        plat::PostQuit(EXIT_ANSWERED);
        return 1;
    }
    std::string macroName;
    std::string logPath;
    bool inError = false;
    bool badPort = false;
    int positional = 0;
    for (const std::string& token : SplitTokens(commandLine)) {
        if (token[0] == '-') {
            std::string sw, value;
            SplitAt(token, ':', sw, value);
            if (sw == "-d") {
                debugLog.level = atoiText(value.c_str());
            } else if (sw == "-m") {
                macroName = value;
            } else if (sw == "-l") {
                logPath = value;
            } else if (token == "-s") {
                // The whole token is compared, not the part before the colon: "-s" takes no value,
                // and "-s:1" counts as an error.
                connection.secure = true;
            } else {
                // Only noted here; the loop runs on, and the refusal comes once after it, together
                // with that of a bad port.
                inError = true;
            }
            continue;
        }
        // Counts the tokens that are no switches: the first is the host, the second the port, and
        // later ones change nothing. The count also tells below whether a port was given.
        ++positional;
        if (positional == 1) {
            connection.hostName = Unbracketed(token);
        } else if (positional == 2) {
            connection.hostPort = atoiText(token.c_str());
            badPort = !ValidPort(connection.hostPort);
        }
    }
    // Logged after the loop so that a level given with -d already applies to these notes.
    for (const std::string& note : settings.notes) LogPrintf("%s", note.c_str());
    // Decided after the loop, so "-s" may stand before or after the host. "-s host" counts one
    // positional token and takes the TLS port; "-s host 2323" counts two and keeps 2323.
    if (connection.secure && positional < 2) connection.hostPort = TELNETS_PORT;
    if (inError || badPort) {
        // The port range is put first only for a bad port; an unknown switch alone shows just the
        // usage.
        const std::string usage = (badPort ? std::string(PORT_RANGE_TEXT) + "\r\n\r\n" : "") + UsageText(settings);
        plat::PrintToTerminal(usage, true);
        plat::ShowMessageBox(window, usage, USAGE_CAPTION, plat::BOX_USAGE);
        plat::PostQuit(EXIT_USAGE);
        return 1;
    }
    if (!macroName.empty()) sending.macroText = settings.FindMacro(macroName);
    // The timer may start before there is a connection: PlayMacroStep types nothing until the
    // channel can send, and stops the timer itself once the text is used up. An empty text starts
    // no timer.
    if (!sending.macroText.empty()) plat::StartTimer(window, TIMER_MACRO, MACRO_PERIOD);
    plat::StartTimer(window, TIMER_BLINK, BLINK_PERIOD);
    // Kept for the zoom reset, which returns to the size the program started with.
    startFontSize = settings.fontSize;
    scrollBar.Show(settings.scrollBar);
    scrollBar.Follow(window, editor);  // before the window is sized: the fit leaves its room
    SizeWindow();
    connection.SetLink(LinkState::None);
    // Comes before the connection attempt, so that the log is already open, or its name held, when
    // SessionLogConnected writes the header.
    if (!logPath.empty()) StartSessionLog(logPath);  // begins with the connection
    if (!connection.hostName.empty()) connection.ConnectToHost();
    return 0;
}

int PelorinApp::OnSize() {
    FitToWindow();
    Repaint();
    return 0;
}

int PelorinApp::OnMiddleClick() {
    // Pastes the primary selection, which OnMouseUp fills; the paste command reads the ordinary
    // clipboard, which CopySelection fills.
    Paste(plat::GetClipboardText(true));
    return 0;
}

// A cursor move of its own ends the selection of whole lines.
int PelorinApp::OnKeyDown(int shift, int ctrl, int alt, int key) {
    const bool moves = key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_PRIOR || key == VK_NEXT;
    // While movingLines is not zero, a cursor key leaves the selection of lines standing.
    if (moves && movingLines == 0 && linesSelected) {
        linesSelected = false;
        Repaint();
    }
    // The result is kept for OnChar: a key already handled here must not act a second time through
    // the character that follows it.
    keyDownHandled = editor.LookupKey(shift, ctrl, alt, 1, key);
    return 0;
}

int PelorinApp::OnChar(int alt, int ch) {
    // A character is looked up only if nothing has handled this key press yet. Storing the result
    // again means that, once one character is handled, further ones are dropped until the next
    // OnKeyDown sets the value afresh.
    if (keyDownHandled == 0) keyDownHandled = editor.LookupKey(0, 0, alt, 0, ch);
    return 0;
}

int PelorinApp::OnTimer(plat::WindowHandle window, int timerId) {
    if (timerId == TIMER_BLINK) {
        BlinkStep(window);
    } else if (timerId == TIMER_MACRO) {
        sending.PlayMacroStep(window);
    } else if (timerId == TIMER_MESSAGE) {
        // The timer would go on ticking, so it is stopped at its first tick: a passing message is
        // cleared once.
        plat::StopTimer(window, TIMER_MESSAGE);
        passingMessage.clear();
        Repaint();
    } else if (timerId == TIMER_REPLIES) {
        connection.RepliesTick();
    } else if (timerId == TIMER_ATTEMPT) {
        connection.AttemptTick();
    } else if (timerId == TIMER_KEEPALIVE) {
        connection.KeepAliveTick();
    } else if (timerId == TIMER_PACE) {
        sending.PaceTimerRanOut();
    } else if (timerId == TIMER_RECONNECT) {
        connection.ReconnectTick();
    } else if (timerId == TIMER_HANDSHAKE) {
        connection.HandshakeTimedOut();
    }
    return 0;
}

// The connection's notifications and the lookup's answer are the connection's.
int PelorinApp::OnSocketEvent(int event, int error) { return connection.OnSocketEvent(event, error); }

int PelorinApp::OnConnectEvent(int fd, int error) { return connection.OnConnectEvent(fd, error); }

int PelorinApp::OnLookupDone() { return connection.OnLookupDone(); }

int PelorinApp::OnCommand(int commandId) {
    switch (commandId) {
    case CMD_DISCONNECT: connection.Disconnect(); break;
    case CMD_CONNECT:
        if (ConnectDialogProc(hMainWnd, settings, connection) == 1) {
            // The old connection is ended before the new one is made; any answer but 1 skips both
            // calls.
            connection.Disconnect();
            connection.ConnectToHost();
        }
        break;
    case CMD_RECONNECT:  // the last connection made
        // The list must be checked first, because front() on an empty list is undefined.
        if (!settings.recent.List().empty()) connection.ConnectAgain(settings.recent.List().front());
        break;
    case CMD_OLDEST_LINE: GoOldestLine(); break;  // through Up: it ends a selection of lines
    case CMD_BOTTOM_LINE: GoBottomLine(); break;
    case CMD_LINE_HOME: editor.LineHome(); break;
    case CMD_LINE_END: editor.LineEnd(); break;
    case CMD_ZOOM_IN: Zoom(settings.fontSize + 1); break;
    case CMD_ZOOM_OUT: Zoom(settings.fontSize - 1); break;
    case CMD_ZOOM_RESET: Zoom(startFontSize); break;
    case CMD_FULL_SCREEN: plat::ToggleFullScreen(hwnd); break;
    case CMD_COPY: CopySelection(); break;
    case CMD_PASTE: Paste(plat::GetClipboardText(false)); break;
    case CMD_FIND: OpenFind(); break;
    case CMD_LOG_FILE: ChooseSessionLog(); break;
    case CMD_STOP_LOG: StopSessionLog(); break;
    case CMD_STOP_SENDING: sending.StopSending(); break;
    case CMD_SAVE_HISTORY: SaveHistory(); break;
    case CMD_SEND_LINES: SendSelectedLines(); break;
    case CMD_OPTIONS: OpenOptions(); break;
    case CMD_SELECT_OLDER: SelectLines(true); break;
    case CMD_SELECT_NEWER: SelectLines(false); break;
    case CMD_SEND_FILE: SendFile(); break;
    default: break;
    }
    return 0;
}

// Rebuilds the single line that SplitTokens takes apart again. argv[0], the program's name, is
// left out: "pelorin -s host" gives "-s host", and a start without arguments gives an empty line,
// hence no tokens.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}
