// One scenario file: each line a command that drives the application or checks what it shows and sent.
#include "tests/script/ScriptRun.h"

#include <cstdio>
#include <iostream>
#include <regex>
#include <sstream>

#include "settings/Version.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "store/LineNumber.h"
#include "tests/script/Keys.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/WholeFile.h"

using scn::Quote;
using scn::Token;

namespace {

// A quoted token is never a number, so "5" in quotes stays a string. Callers such as ExpectRow and
// Char test only an upper bound, so they count on ParseDecimal not yielding a negative value.
bool Number(const Token& t, int& value) { return !t.quoted && scn::ParseDecimal(t.text, value); }

// The screen is one flat array of SCR_COLS characters a row with no terminator between rows, so
// the text is taken by count. Trailing blanks are cut and an all-blank row gives an empty string.
// The caller must keep row within 0 to SCR_ROWS - 1.
std::string RowText(int row) {
    std::string s(fake::App().editor.screen + row * SCR_COLS, SCR_COLS);
    std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string TopLineText() {
    // The buffer starts zeroed, so the text ends at a zero even if fmtln writes none itself, as
    // long as it writes at most 13 characters.
    char buf[14] = {};
    fmtln(fake::App().editor.topLine, buf);
    return buf;
}

// A named value that ExpectState looks up and Print lists. The getter is a plain function called
// at the moment of the check, and it widens to long long so that flags and counts share one table:
// a flag reads as 0 or 1.
struct NumberState {
    const char* name;
    long long (*get)();
};

const NumberState NUMBER_STATES[] = {
    {"editCol", [] { return static_cast<long long>(fake::App().editor.editCol); }},
    {"hostCol", [] { return static_cast<long long>(fake::App().editor.hostCol); }},
    {"inputCol", [] { return static_cast<long long>(fake::App().editor.editLine.inputCol); }},
    {"leftMargin", [] { return static_cast<long long>(fake::App().editor.leftMargin); }},
    {"fg_cobl", [] { return static_cast<long long>(fake::App().editor.fg_cobl); }},
    {"fg_insert", [] { return static_cast<long long>(fake::App().editor.fg_insert); }},
    {"echoPending", [] { return static_cast<long long>(fake::App().editor.echoPending); }},
    {"termLineCount", [] { return static_cast<long long>(fake::App().store.termLineCount); }},
    {"connected", [] { return static_cast<long long>(fake::App().connection.connected); }},
    {"macroPos", [] { return static_cast<long long>(fake::App().sending.macroPos); }},
    {"hostPort", [] { return static_cast<long long>(fake::App().connection.hostPort); }},
};

struct TextState {
    const char* name;
    std::string (*get)();
};

const TextState TEXT_STATES[] = {
    {"topLine", TopLineText},
    {"hostName", [] { return fake::App().connection.hostName; }},
};

// The exit code of the last PostQuit or ExitProcess call, in the order they were made.
bool LastExitCode(int& code) {
    const std::vector<std::string>& calls = fake::Rec().calls;
    // Searched from the back, so the latest call wins: "PostQuit 0" followed by "ExitProcess 3"
    // gives 3. Each prefix includes its blank, so stoi starts right at the digits.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        for (const char* prefix : {"PostQuit ", "ExitProcess "}) {
            std::string p = prefix;
            if (it->compare(0, p.size(), p) == 0) {
                code = std::stoi(it->substr(p.size()));
                return true;
            }
        }
    }
    return false;
}

struct NamedCommand {
    const char* name;
    int id;
};

const NamedCommand NAMED_COMMANDS[] = {
    {"about", CMD_ABOUT},         {"exit", CMD_EXIT},         {"disconnect", CMD_DISCONNECT},
    {"connect", CMD_CONNECT},     {"oldest", CMD_OLDEST_LINE}, {"bottom", CMD_BOTTOM_LINE},
    {"home", CMD_LINE_HOME},      {"end", CMD_LINE_END},      {"zoomin", CMD_ZOOM_IN},
    {"zoomout", CMD_ZOOM_OUT},    {"zoomreset", CMD_ZOOM_RESET}, {"fullscreen", CMD_FULL_SCREEN},
    {"copy", CMD_COPY},           {"paste", CMD_PASTE},       {"find", CMD_FIND},
    {"logfile", CMD_LOG_FILE},    {"stoplog", CMD_STOP_LOG},
};

// A menu command by its name or its number.
bool CommandId(const Token& t, int& id) {
    if (t.quoted) return false;
    for (const NamedCommand& c : NAMED_COMMANDS)
        if (t.text == c.name) {
            id = c.id;
            return true;
        }
    // Any other number goes through as it is, so a scenario can also reach a command that the
    // table does not name.
    return Number(t, id);
}

// What the program put on the clipboard, with the platform's line end written as \n, so that one
// expectation holds on every platform.
std::string ScenarioText(const std::string& text) {
    const std::string lineEnd = plat::LINE_END;
    std::string out;
    // Where the line end is "\r\n", "a\r\nb" becomes "a\nb" and a lone \r stays. The line end must
    // not be empty: it would match at every position without moving i on, and the loop would not
    // end.
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, lineEnd.size(), lineEnd) == 0) {
            out += '\n';
            i += lineEnd.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A session log's header with its date and time read as "YYYY-MM-DD HH:MM:SS".
std::string WithoutStamps(const std::string& text) {
    // Every header in the text is replaced, not just the first, so a log holding several sessions
    // can still be compared as a whole. The static keeps the pattern from being built anew on each
    // call.
    static const std::regex stamp("pelorin session log \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ");
    return std::regex_replace(text, stamp, "pelorin session log YYYY-MM-DD HH:MM:SS ");
}

// The status row as a paint draws it, without trailing blanks.
std::string StatusRowText() {
    // Earlier draws are dropped so that the search sees only the paint made here. Asking for the
    // status row therefore repaints the window and loses the draws recorded before.
    fake::Rec().draws.clear();
    fake::App().OnPaint(fake::MainWindow());
    for (const std::string& draw : fake::Rec().draws) {
        const std::size_t open = draw.find('[');
        // The row is known by its length: the opening bracket, 512 characters and one closing
        // character make 514 from the bracket on. With the bracket at 20 the entry must be 534
        // long, and the text is taken from 21 to 532.
        if (draw.compare(0, 10, "DrawCells ") != 0 || open == std::string::npos || draw.size() != open + 514) continue;
        std::string row = draw.substr(open + 1, 512);
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased and the result is empty.
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    }
    return "none";
}

// Works on a copy, so the record keeps its line ends. The index must be below the number of
// entries; ExpectLog checks that before it calls.
std::string LogEntry(std::size_t i) {
    std::string e = fake::Rec().debugOutput[i];
    if (!e.empty() && e.back() == '\n') e.pop_back();
    return e;
}

}  // namespace

ScriptRun::ScriptRun(const std::string& fileName, const std::string& fileText)
    : name(fileName), text(fileText) {
    // Every log line goes to the debugger output, which the fake records one entry per line.
    if (debugLog.logFile) std::fclose(debugLog.logFile);
    // Several scenarios run one after another in one process and share these globals. Without the
    // null here the next run's constructor would close the same file a second time, and the old
    // window handle would stay set until Start gives the new one.
    debugLog.logFile = nullptr;
    hMainWnd = nullptr;
}

void ScriptRun::Run() {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Counted before the line runs, so that Fail reports line numbers from 1; blank and
        // malformed lines count too. A \r left by a CRLF file is cut so that it does not end up in
        // the last token.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        RunLine(line);
        // The hook, when set, is called after every line, blank and malformed ones included, and
        // gets the line without its \r.
        if (afterLine) afterLine(line);
    }
}

// A line that cannot be read counts as one failure and the run goes on with the next. A line
// without tokens does nothing and does not start the application.
void ScriptRun::RunLine(const std::string& line) {
    std::vector<Token> tokens;
    std::string error;
    if (!scn::Tokenize(line, tokens, error)) return Malformed(error);
    if (tokens.empty()) return;
    if (tokens[0].quoted) return Malformed("a line begins with a command");
    Command(tokens[0].text, Args(tokens.begin() + 1, tokens.end()));
}

// Setup words come first, because they must not start the application. The rest start it on
// demand, then either check something or act as an event. An unknown word is reported without
// starting anything.
void ScriptRun::Command(const std::string& word, const Args& args) {
    if (Setup(word, args)) return;
    // A new event word has to be added here as well as in Event. Missing here, it would reach the
    // application before Init and OnCreate when it is the first command of a scenario.
    if (word == "expect" || word == "skiplog" || word == "print" || word == "host" || word == "key" ||
        word == "type" || word == "char" || word == "tick" || word == "event" || word == "command" ||
        word == "mouse" || word == "find") {
        EnsureStarted();
    }
    if (word == "expect") return Expect(args);
    if (word == "skiplog") return args.empty() ? SkipLog() : Malformed("skiplog takes nothing");
    if (word == "print") return args.empty() ? Print() : Malformed("print takes nothing");
    if (Event(word, args)) {
        // An event may have begun a connect or opened a real socket. Follow puts the scenario's
        // socket pair in its place before the next line runs, so later host and sent lines talk to
        // the right socket. It runs after a malformed event line as well.
        link.Follow();
        return;
    }
    Fail("unknown command " + Quote(word));
}

// Commands that prepare the run: they do not start the application.
bool ScriptRun::Setup(const std::string& word, const Args& args) {
    // Returning true means that the word belongs here, even when its arguments were malformed;
    // otherwise Command would go on and report it a second time as unknown. Any expectation or
    // event starts the application, so ini and args must stand before the first of those too.
    if (word == "ini" || word == "args") {
        if (args.size() != 1 || !args[0].quoted) {
            Malformed(word + " takes one string");
        } else if (started) {
            Malformed(word + " after start");
        } else if (word == "ini") {
            // Each ini adds one line, so "[Options]" followed by "ReadNewLines=0" gives
            // "[Options]\nReadNewLines=0\n". A second args, by contrast, replaces the first.
            ini += args[0].text + "\n";
        } else {
            commandLine = args[0].text;
        }
        return true;
    }
    if (word == "start") {
        if (!args.empty()) {
            Malformed("start takes nothing");
        } else if (started) {
            Malformed("second start");
        } else {
            Start();
        }
        return true;
    }
    // The answers to dialogs and boxes are queued ahead, so they stand before the line that opens
    // the dialog. They are taken before the start as well as after it.
    if (word == "dialog") {
        Dialog(args);
        return true;
    }
    if (word == "box") {
        BoxAnswer(args);
        return true;
    }
    if (word == "clipboard" || word == "primary") {
        // The text is stored exactly as written. Line ends are converted only when an expectation
        // reads the clipboard or the primary selection back.
        if (args.size() != 1 || !args[0].quoted) {
            Malformed(word + " takes one string");
        } else {
            (word == "clipboard" ? fake::Rec().clipboard : fake::Rec().primary) = args[0].text;
        }
        return true;
    }
    if (word == "logdialog") {
        LogDialog(args);
        return true;
    }
    return false;
}

bool ScriptRun::Event(const std::string& word, const Args& args) {
    if (word == "host") {
        Host(args);
    } else if (word == "key") {
        Key(args);
    } else if (word == "type") {
        Type(args);
    } else if (word == "char") {
        Char(args);
    } else if (word == "tick") {
        Tick(args);
    } else if (word == "event") {
        SocketEvent(args);
    } else if (word == "command") {
        MenuCommand(args);
    } else if (word == "mouse") {
        Mouse(args);
    } else if (word == "find") {
        FindField(args);
    } else {
        return false;
    }
    return true;
}

void ScriptRun::EnsureStarted() {
    if (!started) Start();
}

// As the program starts: version text, Init, the command line, then window creation with logging on
// and the window's first paint.
void ScriptRun::Start() {
    started = true;
    // The settings file is written before Init and OnCreate, so it is in place whenever the
    // application reads it. Without ini lines no file is written here.
    if (!ini.empty()) home.WriteSettings(ini);
    GetVersionString(versionString);
    fake::App().Init();
    fake::App().commandLine = commandLine;
    // Set after Init and before OnCreate, so lines logged while the window is created are recorded
    // too. The first expect log meets them unless a skiplog passes over them.
    debugLog.level = 1;
    fake::App().OnCreate(fake::MainWindow());
    hMainWnd = fake::MainWindow();
    fake::App().OnPaint(fake::MainWindow());
    // Comes last because creating the window may already have opened a socket for the first
    // connect; Attach closes that one and hands over the near end of the pair.
    link.Attach();
}

void ScriptRun::Host(const Args& args) {
    if (args.size() != 1 || !args[0].quoted) return Malformed("host takes one string");
    // Deliver cuts the text into reads of 2048 bytes: 5000 bytes arrive as 2048, 2048 and 904,
    // with three read notifications. An empty string still gives one notification.
    link.Deliver(args[0].text);
}

void ScriptRun::MenuCommand(const Args& args) {
    int id = 0;
    if (args.size() != 1 || !CommandId(args[0], id)) return Malformed("command takes a number or a command name");
    // The command is sent whether or not CommandEnabled would allow it, so a scenario can check
    // what a disabled command does.
    fake::App().OnCommand(id);
}

// The mouse over a cell, as the desktop reports it: at the cell's middle, in client-area pixels.
void ScriptRun::Mouse(const Args& args) {
    std::string what = !args.empty() && !args[0].quoted ? args[0].text : "";
    if (what == "middle" && args.size() == 1) {
        fake::App().OnMiddleClick();
        return;
    }
    int col = 0, row = 0, clicks = 1;
    // Only down takes a click count, from 1 to 3, and it is 1 when left out. With a count out of
    // range down stays false, and the four arguments then fail the size check below.
    bool down = what == "down" && (args.size() == 3 || (args.size() == 4 && Number(args[3], clicks) &&
                                                        clicks >= 1 && clicks <= 3));
    if ((!down && args.size() != 3) || !Number(args[1], col) || !Number(args[2], row) ||
        (!down && what != "move" && what != "up"))
        return Malformed("mouse takes down COL ROW [clicks], move COL ROW, up COL ROW or middle");
    // With cells of 8 x 16 and the grid at 5, 8, column 6 of row 22 gives x = 5 + 48 + 4 = 57 and
    // y = 8 + 352 + 8 = 368. Column and row are not limited to the screen, so a drag past its edge
    // can be played.
    const int x = fake::App().geometry.leftMarginPx + col * fake::App().geometry.charWidth +
                  fake::App().geometry.charWidth / 2;
    const int y = fake::App().geometry.topMargin + row * fake::App().geometry.lineHeight +
                  fake::App().geometry.lineHeight / 2;
    if (down) {
        fake::App().OnMouseDown(x, y, clicks);
    } else if (what == "move") {
        fake::App().OnMouseMove(x, y);
    } else {
        fake::App().OnMouseUp(x, y);
    }
}

// The find field: its text as typed into it, or one of its keys.
void ScriptRun::FindField(const Args& args) {
    if (args.size() != 1) return Malformed("find takes a string, next, previous or close");
    // The quotes decide: find "next" types the word into the field, while find next presses the
    // key.
    if (args[0].quoted) {
        fake::App().OnFindText(args[0].text);
    } else if (args[0].text == "next") {
        fake::App().OnFindNext(true);
    } else if (args[0].text == "previous") {
        fake::App().OnFindNext(false);
    } else if (args[0].text == "close") {
        fake::App().OnFindClose();
    } else {
        Malformed("find takes a string, next, previous or close");
    }
}

void ScriptRun::Key(const Args& args) {
    int vk = 0;
    if (args.empty() || args[0].quoted || !scn::KeyByName(args[0].text, vk))
        return Malformed("key takes a key name or 0xHH");
    int shift = 0, ctrl = 0, alt = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A quoted or unknown word gives no flag, and a flag already set means that the modifier
        // was repeated. Either way the line is refused before any key is sent.
        int* flag = args[i].quoted ? nullptr
                    : args[i].text == "shift" ? &shift
                    : args[i].text == "ctrl"  ? &ctrl
                    : args[i].text == "alt"   ? &alt
                                              : nullptr;
        if (!flag || *flag) return Malformed("key modifiers are shift, ctrl and alt, each once");
        *flag = 1;
    }
    // The character follows from the key code alone, so shift, ctrl and alt do not change it.
    KeyStroke(shift, ctrl, alt, vk, scn::KeyChar(vk));
}

// A key going down and, when it makes one, its character, as the desktop delivers them.
void ScriptRun::KeyStroke(int shift, int ctrl, int alt, int vk, int ch) {
    fake::App().OnKeyDown(shift, ctrl, alt, vk);
    if (ch >= 0) fake::App().OnChar(alt, ch);
}

void ScriptRun::Type(const Args& args) {
    if (args.size() != 1 || !args[0].quoted) return Malformed("type takes one string");
    // All characters are checked before the first is sent, so a string with one that no key types
    // sends nothing at all.
    for (char c : args[0].text) {
        scn::Keystroke k;
        if (!scn::KeystrokeFor(static_cast<unsigned char>(c), k))
            return Malformed("no key types " + Quote(std::string(1, c)));
    }
    for (char c : args[0].text) {
        scn::Keystroke k;
        scn::KeystrokeFor(static_cast<unsigned char>(c), k);
        // The cast keeps bytes above 127 positive; as a negative number KeyStroke would take them
        // for a key that makes no character.
        KeyStroke(k.shift, k.ctrl, 0, k.vk, static_cast<unsigned char>(c));
    }
}

void ScriptRun::Char(const Args& args) {
    int ch = 0;
    bool alt = args.size() == 2 && !args[1].quoted && args[1].text == "alt";
    if ((args.size() != 1 && !alt) || !Number(args[0], ch) || ch > 255)
        return Malformed("char takes a byte and optionally alt");
    // Only the character is delivered, with no key-down before it, unlike key and type.
    fake::App().OnChar(alt ? 1 : 0, ch);
}

// "tick pace MS": the clock moves on so many ms, the pace timer of sent lines running out as it is due.
void ScriptRun::Tick(const Args& args) {
    std::string which = !args.empty() && !args[0].quoted ? args[0].text : "";
    int ms = 0;
    if (which == "pace" && args.size() == 2 && Number(args[1], ms)) {
        const std::int64_t to = fake::Rec().now + ms;
        // With the clock at 1000, "tick pace 250" and the timer due at 1100, the clock goes to
        // 1100 and the timer fires; set again for 1200 it fires once more, and for 1300 it waits
        // while the clock ends at 1250. A timer due exactly at the end still fires. The handler
        // must stop the timer or move paceTimerAt on, or the loop does not end.
        while (fake::Rec().timers.count(TIMER_PACE) && fake::App().sending.paceTimerAt <= to) {
            fake::Rec().now = fake::App().sending.paceTimerAt;
            fake::App().OnTimer(fake::MainWindow(), TIMER_PACE);
        }
        fake::Rec().now = to;
    } else if (args.size() != 1) {
        Malformed("tick takes blink, macro or pace and ms");
    } else if (which == "blink") {
        // Blink and macro fire once, at once: the clock does not move, and the timer need not be
        // running.
        fake::App().OnTimer(fake::MainWindow(), TIMER_BLINK);
    } else if (which == "macro") {
        fake::App().OnTimer(fake::MainWindow(), TIMER_MACRO);
    } else {
        Malformed("tick takes blink, macro or pace and ms");
    }
}

void ScriptRun::SocketEvent(const Args& args) {
    int error = 0;
    std::string which = !args.empty() && !args[0].quoted ? args[0].text : "";
    // Zero marks an unknown name. Reading is not offered here because its notification comes with
    // the data, from the host command.
    int event = which == "connect" ? SN_CONNECT : which == "close" ? SN_CLOSE : 0;
    if (!event || args.size() > 2 || (args.size() == 2 && !Number(args[1], error)))
        return Malformed("event takes connect or close and optionally an error code");
    fake::App().OnSocketEvent(event, error);
}

void ScriptRun::Dialog(const Args& args) {
    std::string how = !args.empty() && !args[0].quoted ? args[0].text : "";
    fake::DialogAnswer answer;
    if (how == "ok" && args.size() == 3 && args[1].quoted && args[2].quoted) {
        answer = {1, args[1].text, args[2].text};
    } else if (how == "cancel" && args.size() == 1) {
        answer.result = 2;
    } else if (how == "close" && args.size() == 1) {
        answer.result = 0;
    } else {
        return Malformed("dialog takes ok \"host\" \"port\", cancel or close");
    }
    fake::Rec().dialogAnswers.push_back(answer);
}

void ScriptRun::BoxAnswer(const Args& args) {
    std::string how = args.size() == 1 && !args[0].quoted ? args[0].text : "";
    if (how != "ok" && how != "cancel") return Malformed("box takes ok or cancel");
    fake::Rec().boxAnswers.push_back(how == "ok" ? plat::BOX_OK : plat::BOX_CANCEL);
}

void ScriptRun::LogDialog(const Args& args) {
    // A quoted empty name is refused, so the bare word cancel is the only way to cancel. In
    // quotes, "cancel" is a file of that name.
    if (args.size() != 1 || (!args[0].quoted && args[0].text != "cancel") || (args[0].quoted && args[0].text.empty()))
        return Malformed("logdialog takes a file or cancel");
    fake::Rec().logFileAnswers.push_back(args[0].quoted ? args[0].text : "");
}

void ScriptRun::Expect(const Args& args) {
    std::string what = !args.empty() && !args[0].quoted ? args[0].text : "";
    // With no arguments there is no first word to skip, and begin() + 1 would lie past the end;
    // the empty word is then reported as an unknown expectation.
    Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (what == "row") return ExpectRow(rest, false);
    if (what == "rowprefix") return ExpectRow(rest, true);
    if (what == "cursor") return ExpectCursor(rest);
    if (what == "sent") return ExpectSent(rest);
    if (what == "log") return ExpectLog(rest);
    if (what == "state") return ExpectState(rest);
    if (what == "timer") return ExpectTimer(rest);
    if (what == "box") return ExpectBox(rest);
    if (what == "exit") return ExpectExit(rest);
    if (what == "beeps") return ExpectBeeps(rest);
    if (what == "clipboard") return ExpectText(rest, "clipboard", ScenarioText(fake::Rec().clipboard));
    if (what == "primary") return ExpectText(rest, "primary", ScenarioText(fake::Rec().primary));
    if (what == "find") return ExpectText(rest, "find", fake::Rec().findShown ? fake::Rec().findStatus : "closed");
    if (what == "file") return ExpectFile(rest);
    if (what == "enabled") return ExpectEnabled(rest);
    if (what == "status") return ExpectStatus(rest);
    Malformed("unknown expectation " + Quote(what));
}

void ScriptRun::ExpectRow(const Args& args, bool prefix) {
    int row = 0;
    if (args.size() != 2 || !Number(args[0], row) || row >= SCR_ROWS || !args[1].quoted)
        return Malformed("expect row takes a row 0 to 23 and a string");
    std::string actual = RowText(row);
    const std::string& want = args[1].text;
    std::string whole(fake::App().editor.screen + row * SCR_COLS, SCR_COLS);
    // The prefix is compared with the full row, blanks included, so rowprefix 23 "> " holds for a
    // bare prompt. The plain row is compared without trailing blanks, so there the same prompt has
    // to be written ">".
    bool held = prefix ? whole.compare(0, want.size(), want) == 0 : actual == want;
    Check(held, std::string(prefix ? "rowprefix " : "row ") + std::to_string(row) + " " + Quote(want), Quote(actual));
}

void ScriptRun::ExpectCursor(const Args& args) {
    int col = 0, row = 0;
    if (args.size() != 2 || !Number(args[0], col) || !Number(args[1], row))
        return Malformed("expect cursor takes a column and a row");
    Check(fake::App().editor.cursorCol == col && fake::App().editor.cursorRow == row,
          "cursor " + std::to_string(col) + " " + std::to_string(row),
          std::to_string(fake::App().editor.cursorCol) + " " + std::to_string(fake::App().editor.cursorRow));
}

void ScriptRun::ExpectSent(const Args& args) {
    if (args.size() != 1 || !args[0].quoted) return Malformed("expect sent takes a string");
    // Taking the bytes empties the store, so each check sees only what was sent since the one
    // before, even if that one failed. An empty string checks that nothing was sent.
    std::string actual = link.TakeSent();
    Check(actual == args[0].text, "sent " + Quote(args[0].text), Quote(actual));
}

void ScriptRun::ExpectLog(const Args& args) {
    if (args.size() != 1 || !args[0].quoted) return Malformed("expect log takes a string");
    std::string expected = "log " + Quote(args[0].text);
    if (logMatched >= fake::Rec().debugOutput.size()) return Check(false, expected, "none");
    // Entries are matched strictly in order, one for each check. A mismatch still moves on to the
    // next entry, so one wrong line does not shift the checks after it.
    std::string actual = LogEntry(logMatched++);
    Check(actual == args[0].text, expected, Quote(actual));
}

void ScriptRun::SkipLog() { logMatched = fake::Rec().debugOutput.size(); }

void ScriptRun::ExpectState(const Args& args) {
    // The name stays empty unless there are exactly two arguments. An empty name matches no table
    // entry, so args[1] is read only where it exists.
    std::string state = args.size() == 2 && !args[0].quoted ? args[0].text : "";
    for (const NumberState& s : NUMBER_STATES) {
        if (state != s.name) continue;
        int want = 0;
        if (!Number(args[1], want)) return Malformed(state + " takes a number");
        long long actual = s.get();
        return Check(actual == want, "state " + state + " " + std::to_string(want), std::to_string(actual));
    }
    for (const TextState& s : TEXT_STATES) {
        if (state != s.name) continue;
        if (!args[1].quoted) return Malformed(state + " takes a string");
        std::string actual = s.get();
        return Check(actual == args[1].text, "state " + state + " " + Quote(args[1].text), Quote(actual));
    }
    Malformed("expect state takes a state name and a value");
}

void ScriptRun::ExpectTimer(const Args& args) {
    int id = 0;
    std::string want = args.size() == 2 && !args[1].quoted ? args[1].text : "";
    if (args.size() != 2 || !Number(args[0], id) || (want != "on" && want != "off"))
        return Malformed("expect timer takes an id and on or off");
    std::string actual = fake::Rec().timers.count(id) ? "on" : "off";
    Check(actual == want, "timer " + std::to_string(id) + " " + want, actual);
}

void ScriptRun::ExpectBox(const Args& args) {
    if (args.empty() || args.size() > 2 || !args[0].quoted || (args.size() == 2 && !args[1].quoted))
        return Malformed("expect box takes a caption and optionally its text");
    const auto& boxes = fake::Rec().boxes;
    std::string expected = "box " + Quote(args[0].text);
    if (args.size() == 2) expected += " " + Quote(args[1].text);
    // Only the latest box is looked at, and it is not used up, so a second check sees the same
    // one. Without a text argument just the caption is compared.
    if (boxes.empty()) return Check(false, expected, "none");
    std::string actual = Quote(boxes.back().caption);
    if (args.size() == 2) actual += " " + Quote(boxes.back().text);
    // Skips the four characters of "box ", leaving the quoted strings in the same form as the
    // actual ones.
    Check(actual == expected.substr(4), expected, actual);
}

void ScriptRun::ExpectBeeps(const Args& args) {
    int want = 0;
    if (args.size() != 1 || !Number(args[0], want)) return Malformed("expect beeps takes a count");
    const std::vector<std::string>& calls = fake::Rec().calls;
    int actual = 0;
    // Goes on from where the last beeps check stopped. Calls of Beep, PostQuit 0, Beep count as 2,
    // and a second check right after them counts 0.
    for (; callsSeen < calls.size(); ++callsSeen) actual += calls[callsSeen] == "Beep";
    Check(actual == want, "beeps " + std::to_string(want), std::to_string(actual));
}

void ScriptRun::ExpectText(const Args& args, const std::string& what, const std::string& actual) {
    if (args.size() != 1 || !args[0].quoted) return Malformed("expect " + what + " takes a string");
    Check(actual == args[0].text, what + " " + Quote(args[0].text), Quote(actual));
}

void ScriptRun::ExpectExit(const Args& args) {
    int want = 0, actual = 0;
    if (args.size() != 1 || !Number(args[0], want)) return Malformed("expect exit takes a code");
    std::string expected = "exit " + std::to_string(want);
    // Looks through the whole record of calls, so the code can be checked again later and stays
    // the same until another exit call is made.
    if (!LastExitCode(actual)) return Check(false, expected, "none");
    Check(actual == want, expected, std::to_string(actual));
}

void ScriptRun::ExpectFile(const Args& args) {
    const bool none = args.size() == 2 && !args[1].quoted && args[1].text == "none";
    if (args.size() != 2 || !args[0].quoted || (!args[1].quoted && !none))
        return Malformed("expect file takes a file and a string or none");
    std::string actual;
    const bool exists = ReadWholeFile(args[0].text, actual);
    const std::string shown = exists ? Quote(WithoutStamps(actual)) : "none";
    if (none) return Check(!exists, "file " + Quote(args[0].text) + " none", shown);
    // A file that does not exist fails even against an empty string. Only the actual text has its
    // stamps replaced, so the scenario writes the header with YYYY-MM-DD HH:MM:SS in it.
    Check(exists && WithoutStamps(actual) == args[1].text, "file " + Quote(args[0].text) + " " + Quote(args[1].text),
          shown);
}

void ScriptRun::ExpectEnabled(const Args& args) {
    int id = 0;
    std::string want = args.size() == 2 && !args[1].quoted ? args[1].text : "";
    if (args.size() != 2 || !CommandId(args[0], id) || (want != "on" && want != "off"))
        return Malformed("expect enabled takes a command and on or off");
    const std::string actual = fake::App().CommandEnabled(id) ? "on" : "off";
    Check(actual == want, "enabled " + args[0].text + " " + want, actual);
}

void ScriptRun::ExpectStatus(const Args& args) {
    if (args.size() != 1 || !args[0].quoted) return Malformed("expect status takes a string");
    const std::string actual = StatusRowText();
    Check(actual == args[0].text, "status " + Quote(args[0].text), Quote(actual));
}

void ScriptRun::Print() {
    const std::string bar = "+" + std::string(SCR_COLS, '-') + "+";
    std::cout << bar << "\n";
    for (int r = 0; r < SCR_ROWS; ++r) {
        std::string row(fake::App().editor.screen + r * SCR_COLS, SCR_COLS);
        // Bytes outside printable ASCII become dots in this copy, so each cell takes one column
        // and the frame stays straight. The cast matters where char is signed, since bytes above
        // 127 would be negative.
        for (char& c : row)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
        std::cout << "|" << row << "|\n";
    }
    std::cout << bar << "\ncursor " << fake::App().editor.cursorCol << " " << fake::App().editor.cursorRow << "\n";
    for (const TextState& s : TEXT_STATES) std::cout << s.name << " " << Quote(s.get()) << "\n";
    for (const NumberState& s : NUMBER_STATES) std::cout << s.name << " " << s.get() << "\n";
}

// Every expectation that is well formed ends here and counts once, as passed or failed. A failed
// one does not stop the scenario.
void ScriptRun::Check(bool held, const std::string& expected, const std::string& actual) {
    if (held) {
        ++passed;
    } else {
        Fail("expected " + expected + ", actual " + actual);
    }
}

void ScriptRun::Fail(const std::string& message) {
    // Malformed lines and unknown commands count here as well, so a typing error in a scenario
    // also makes the program's exit code 1.
    ++failed;
    std::cout << name << ":" << lineNo << ": " << message << "\n";
}

void ScriptRun::Malformed(const std::string& reason) { Fail("malformed line: " + reason); }
