// The options dialog's part: its table of fields, their texts in force, the check of every field in order,
// the settings and the changed keys its OK chooses, and Edit > Options... that applies and saves them.
#include "shell/Options.h"

#include <algorithm>

#include "base/Timers.h"
#include "shell/PelorinApp.h"

namespace {

using plat::OptionTexts;

constexpr std::size_t DIGITS_MAX = 9;  // more digits than any range holds, and still an int

const std::vector<OptionRow> ROWS = {
    {plat::OPTION_FONT_FACE, GROUP_SCREEN, "FontFace", OptionKind::Face, "&Font face:", "", 0, 0, "", "", {}},
    {plat::OPTION_FONT_SIZE, GROUP_SCREEN, "FontSize", OptionKind::Number, "Font si&ze:", "Font size", 0, 0,
     "points", "", {}},
    {plat::OPTION_TEXTBLOCKS, GROUP_SCREEN, "NTextblocks", OptionKind::Number, "&History size:", "History size",
     NTEXTBLOCKS_MIN, NTEXTBLOCKS_MAX, "textblocks", "from the next start", {}},
    {plat::OPTION_SCROLL_BAR, GROUP_SCREEN, "ScrollBar", OptionKind::Check, "Scroll &bar beside the screen", "", 0, 0,
     "", "", {}},
    {plat::OPTION_CONNECT_TIMEOUT, GROUP_CONNECTION, "ConnectTimeout", OptionKind::Number, "Connect &timeout:",
     "Connect timeout", CONNECT_TIMEOUT_MIN, CONNECT_TIMEOUT_MAX, "seconds", "", {}},
    {plat::OPTION_KEEPALIVE, GROUP_CONNECTION, "KeepAlive", OptionKind::Number, "&Keepalive:", "Keepalive", 0,
     KEEPALIVE_MAX, "seconds", "0 is off", {}},
    {plat::OPTION_AUTO_RECONNECT, GROUP_CONNECTION, "AutoReconnect", OptionKind::Check,
     "&Reconnect when the host ends a session", "", 0, 0, "", "", {}},
    {plat::OPTION_CA_FILE, GROUP_CONNECTION, "CAFile", OptionKind::File, "&CA file:", "", 0, 0, "", "", {}},
    {plat::OPTION_CONFIRM_PASTE, GROUP_PASTE, "ConfirmPaste", OptionKind::Check, "C&onfirm a paste of several lines",
     "", 0, 0, "", "", {}},
    {plat::OPTION_PASTE_MODE, GROUP_PASTE, "PasteMode", OptionKind::Choice, "Paste &mode:", "Paste mode", 0, 0, "", "",
     {"prompt", "delay", "none"}},
    {plat::OPTION_PASTE_QUIET, GROUP_PASTE, "PasteQuiet", OptionKind::Number, "Paste &quiet:", "Paste quiet", 0,
     PACE_MAX, "ms", "", {}},
    {plat::OPTION_PASTE_WAIT, GROUP_PASTE, "PasteWait", OptionKind::Number, "Paste &wait:", "Paste wait", 1, PACE_MAX,
     "ms", "", {}},
    {plat::OPTION_PASTE_DELAY, GROUP_PASTE, "PasteDelay", OptionKind::Number, "Paste &delay:", "Paste delay", 0,
     PACE_MAX, "ms", "", {}},
    {plat::OPTION_LOG_TIMESTAMPS, GROUP_SESSION_LOG, "LogTimestamps", OptionKind::Check, "Timestamp &each line", "", 0,
     0, "", "", {}},
    {plat::OPTION_LOG_MODE, GROUP_SESSION_LOG, "LogMode", OptionKind::Choice, "&Log mode:", "Log mode", 0, 0, "", "",
     {"raw", "text"}},
    {plat::OPTION_READ_NEW_LINES, GROUP_SCREEN_READER, "ReadNewLines", OptionKind::Check,
     "Announce &new lines from the host", "", 0, 0, "", "", {}},
};

std::string Check(bool on) { return on ? "1" : "0"; }

// Digits only, blanks around them allowed; false for anything else, an empty text, or more digits than
// any range holds.
bool ReadNumber(const std::string& text, int& value) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const std::size_t last = text.find_last_not_of(' ');
    const std::string digits = text.substr(first, last - first + 1);
    if (digits.size() > DIGITS_MAX || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoi(digits);
    return true;
}

int Number(const std::string& text) {
    int value = 0;
    ReadNumber(text, value);
    return value;
}

// A line end in a face or a file name would add lines of its own to the settings file.
std::string OneLine(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

bool IsChoice(const OptionRow& row, const std::string& text) {
    for (const char* word : row.choices)
        if (word && text == word) return true;
    return false;
}

// "prompt, delay or none"
std::string ChoiceWords(const OptionRow& row) {
    std::string words;
    int count = 0;
    while (count < OPTION_CHOICES && row.choices[count]) ++count;
    for (int i = 0; i < count; ++i) words += (i == 0 ? "" : i == count - 1 ? " or " : ", ") + std::string(row.choices[i]);
    return words;
}

const char* PasteModeWord(PasteMode mode) {
    switch (mode) {
    case PasteMode::Delay: return "delay";
    case PasteMode::None: return "none";
    case PasteMode::Prompt: break;
    }
    return "prompt";
}

}  // namespace

const char* const OPTION_GROUP_TITLES[GROUP_COUNT] = {"Screen", "Connection", "Paste and sending", "Session log",
                                                      "Screen reader"};
const char* const OPTIONS_CAPTION = "pelorin - options";
const char* const OPTIONS_BROWSE_TEXT = "Brow&se...";
const char* const OPTIONS_CA_FILE_TITLE = "pelorin - trusted authorities";

const std::vector<OptionRow>& OptionRows() { return ROWS; }

OptionTexts OptionsInForce(const AppSettings& s) {
    OptionTexts t;
    t[plat::OPTION_FONT_FACE] = s.fontFace;
    t[plat::OPTION_FONT_SIZE] = std::to_string(s.fontSize);
    t[plat::OPTION_TEXTBLOCKS] = std::to_string(s.nTextblocks);
    t[plat::OPTION_SCROLL_BAR] = Check(s.scrollBar);
    t[plat::OPTION_CONNECT_TIMEOUT] = std::to_string(s.connectTimeout);
    t[plat::OPTION_KEEPALIVE] = std::to_string(s.keepAlive);
    t[plat::OPTION_AUTO_RECONNECT] = Check(s.autoReconnect);
    t[plat::OPTION_CA_FILE] = s.caFile;
    t[plat::OPTION_CONFIRM_PASTE] = Check(s.confirmPaste);
    t[plat::OPTION_PASTE_MODE] = PasteModeWord(s.pasteMode);
    t[plat::OPTION_PASTE_QUIET] = std::to_string(s.pasteQuiet);
    t[plat::OPTION_PASTE_WAIT] = std::to_string(s.pasteWait);
    t[plat::OPTION_PASTE_DELAY] = std::to_string(s.pasteDelay);
    t[plat::OPTION_LOG_TIMESTAMPS] = Check(s.logTimestamps);
    t[plat::OPTION_LOG_MODE] = s.logText ? "text" : "raw";
    t[plat::OPTION_READ_NEW_LINES] = Check(s.readNewLines);
    return t;
}

plat::OptionProblem CheckOptions(const OptionTexts& fields, FontSizes fontSizes) {
    for (const OptionRow& row : ROWS) {
        const std::string& text = fields[static_cast<std::size_t>(row.field)];
        if (row.kind == OptionKind::Number) {
            const bool font = row.field == plat::OPTION_FONT_SIZE;
            const int min = font ? fontSizes.smallest : row.min;
            const int max = font ? fontSizes.largest : row.max;
            int value = 0;
            if (!ReadNumber(text, value) || value < min || value > max)
                return {row.field, std::string(row.name) + " must be a number from " + std::to_string(min) + " to " +
                                        std::to_string(max) + " " + row.unit};
        } else if (row.kind == OptionKind::Choice && !IsChoice(row, text)) {
            return {row.field, std::string(row.name) + " must be " + ChoiceWords(row)};
        }
    }
    return {};
}

AppSettings ChosenOptions(const AppSettings& inForce, const OptionTexts& t) {
    AppSettings s = inForce;
    s.fontFace = OneLine(t[plat::OPTION_FONT_FACE]);
    s.fontSize = Number(t[plat::OPTION_FONT_SIZE]);
    s.nTextblocks = Number(t[plat::OPTION_TEXTBLOCKS]);
    s.scrollBar = t[plat::OPTION_SCROLL_BAR] == "1";
    s.connectTimeout = Number(t[plat::OPTION_CONNECT_TIMEOUT]);
    s.keepAlive = Number(t[plat::OPTION_KEEPALIVE]);
    s.autoReconnect = t[plat::OPTION_AUTO_RECONNECT] == "1";
    s.caFile = OneLine(t[plat::OPTION_CA_FILE]);
    s.confirmPaste = t[plat::OPTION_CONFIRM_PASTE] == "1";
    const std::string& mode = t[plat::OPTION_PASTE_MODE];
    s.pasteMode = mode == "delay" ? PasteMode::Delay : mode == "none" ? PasteMode::None : PasteMode::Prompt;
    s.pasteQuiet = Number(t[plat::OPTION_PASTE_QUIET]);
    s.pasteWait = Number(t[plat::OPTION_PASTE_WAIT]);
    s.pasteDelay = Number(t[plat::OPTION_PASTE_DELAY]);
    s.logTimestamps = t[plat::OPTION_LOG_TIMESTAMPS] == "1";
    s.logText = t[plat::OPTION_LOG_MODE] == "text";
    s.readNewLines = t[plat::OPTION_READ_NEW_LINES] == "1";
    return s;
}

std::vector<ProfileEntry> ChangedOptions(const AppSettings& before, const AppSettings& after) {
    const OptionTexts was = OptionsInForce(before);
    const OptionTexts now = OptionsInForce(after);
    std::vector<ProfileEntry> changed;
    for (const OptionRow& row : ROWS) {
        const auto i = static_cast<std::size_t>(row.field);
        if (was[i] != now[i]) changed.push_back({row.key, now[i]});
    }
    return changed;
}

// The fields open with the values in force. OK gives fields the check takes: what changed applies at
// once and its keys are saved, every other line of the file as it was. Cancel changes nothing.
void PelorinApp::OpenOptions() {
    const FontSizes sizes = ZoomSizes();
    OptionTexts fields = OptionsInForce(settings);
    const auto check = [sizes](const OptionTexts& f) { return CheckOptions(f, sizes); };
    if (plat::RunOptionsDialog(hwnd, fields, check) != 1 || check(fields).field != plat::OPTION_NONE) return;
    const AppSettings chosen = ChosenOptions(settings, fields);
    const std::vector<ProfileEntry> changed = ChangedOptions(settings, chosen);
    ApplyOptions(chosen);
    if (changed.empty()) return;
    std::string reason;
    const std::string path = settings.GetSettingsPath();
    if (!WriteProfileStrings(path, "Options", changed, reason))
        plat::ShowMessageBox(hwnd, "Options not saved: " + path + ": " + reason, OPTIONS_CAPTION, plat::BOX_ERROR);
}

// Every option the dialog sets takes the chosen value here. The font and the window follow as the zoom
// keys make them and the scroll bar shows or hides at once; the keepalive and the reconnect of the
// connection in force follow at once; the next paste, connect attempt, TLS connection and session log
// read theirs when they begin; the screen reader's announcements follow from the next paint;
// NTextblocks sizes the store from the next start.
void PelorinApp::ApplyOptions(const AppSettings& chosen) {
    const bool faceChanged = chosen.fontFace != settings.fontFace;
    const bool fontChanged = faceChanged || chosen.fontSize != settings.fontSize;
    settings.fontFace = chosen.fontFace;
    settings.fontSize = chosen.fontSize;
    settings.nTextblocks = chosen.nTextblocks;
    settings.connectTimeout = chosen.connectTimeout;
    if (chosen.keepAlive != settings.keepAlive) connection.ChangeKeepAlive(chosen.keepAlive);
    if (chosen.autoReconnect != settings.autoReconnect) connection.ChangeAutoReconnect(chosen.autoReconnect);
    settings.caFile = chosen.caFile;
    settings.confirmPaste = chosen.confirmPaste;
    settings.pasteMode = chosen.pasteMode;
    settings.pasteQuiet = chosen.pasteQuiet;
    settings.pasteWait = chosen.pasteWait;
    settings.pasteDelay = chosen.pasteDelay;
    settings.logTimestamps = chosen.logTimestamps;
    settings.logText = chosen.logText;
    settings.readNewLines = chosen.readNewLines;
    if (faceChanged) {
        minCellHeightPx = 0;          // the smallest cell is the face's
        geometry.cellHeightPx = 0;    // and the screen's font is made again, in whatever cell fits
    }
    if (fontChanged) FontChanged();
    if (chosen.scrollBar != settings.scrollBar) ShowScrollBar(chosen.scrollBar);
}
