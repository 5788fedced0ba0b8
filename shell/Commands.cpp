// The command table, the lookups in it, the names of its keys, and when each command is offered.
#include "shell/Commands.h"

#include <algorithm>
#include <iterator>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"

namespace {

// One constant table ties each command to its menu, caption, keys and the condition under which it
// is offered, and the functions here answer from it without state of their own. CommandOfKey leads
// from a key press to an id, and MenuItemText from a row to its menu label.
// PelorinApp::CommandEnabled leads from an id to the row's condition, which it checks against the
// present state of the link, the selection, the log and the sending.
constexpr int CTRL_SHIFT = KEY_CTRL | KEY_SHIFT;

// The order of a row's keys matters, as the menu shows the first one. A row under MENU_NONE has a
// null caption and must not be given to MenuItemText, which makes a string of it.
constexpr Command COMMANDS[] = {
    {CMD_CONNECT, MENU_FILE, "&Connect...", {}, WHEN_ALWAYS},
    {CMD_DISCONNECT, MENU_FILE, "&Disconnect", {}, WHEN_LINKED},
    {CMD_RECONNECT, MENU_FILE, "&Reconnect", {{'R', CTRL_SHIFT}}, WHEN_RECONNECT},
    {CMD_LOG_FILE, MENU_FILE, "&Log to file...", {}, WHEN_ALWAYS},
    {CMD_STOP_LOG, MENU_FILE, "S&top logging", {}, WHEN_LOGGING},
    {CMD_SAVE_HISTORY, MENU_FILE, "Save &history...", {}, WHEN_ALWAYS},
    {CMD_SEND_FILE, MENU_FILE, "Send &file...", {}, WHEN_SENDABLE},
    {CMD_EXIT, MENU_FILE, "E&xit", {}, WHEN_ALWAYS},
    {CMD_COPY, MENU_EDIT, "&Copy", {{'C', CTRL_SHIFT}, {VK_INSERT, KEY_CTRL}}, WHEN_SELECTED},
    {CMD_PASTE, MENU_EDIT, "&Paste", {{'V', CTRL_SHIFT}, {VK_INSERT, KEY_SHIFT}}, WHEN_ALWAYS},
    {CMD_FIND, MENU_EDIT, "&Find...", {{'F', CTRL_SHIFT}}, WHEN_ALWAYS},
    {CMD_SEND_LINES, MENU_EDIT, "Send selected &lines", {{VK_RETURN, CTRL_SHIFT}}, WHEN_LINES},
    {CMD_STOP_SENDING, MENU_EDIT, "Stop &sending", {{'X', CTRL_SHIFT}}, WHEN_SENDING},
    {CMD_OPTIONS, MENU_EDIT, "&Options...", {}, WHEN_ALWAYS},
    {CMD_ABOUT, MENU_HELP, "&About ...", {{'?', KEY_CHAR | KEY_ALT}, {'/', KEY_CHAR | KEY_ALT}}, WHEN_ALWAYS},
    {CMD_OLDEST_LINE, MENU_NONE, nullptr, {{VK_HOME, KEY_CTRL}}, WHEN_ALWAYS},
    {CMD_BOTTOM_LINE, MENU_NONE, nullptr, {{VK_END, KEY_CTRL}}, WHEN_ALWAYS},
    {CMD_LINE_HOME, MENU_NONE, nullptr, {{VK_HOME, 0}}, WHEN_ALWAYS},
    {CMD_LINE_END, MENU_NONE, nullptr, {{VK_END, 0}}, WHEN_ALWAYS},
    {CMD_ZOOM_IN, MENU_NONE, nullptr, {{VK_OEM_PLUS, KEY_CTRL}, {VK_OEM_PLUS, CTRL_SHIFT}, {VK_ADD, KEY_CTRL}},
     WHEN_ALWAYS},
    {CMD_ZOOM_OUT, MENU_NONE, nullptr, {{VK_OEM_MINUS, KEY_CTRL}, {VK_SUBTRACT, KEY_CTRL}}, WHEN_ALWAYS},
    {CMD_ZOOM_RESET, MENU_NONE, nullptr, {{'0', KEY_CTRL}, {VK_NUMPAD0, KEY_CTRL}}, WHEN_ALWAYS},
    {CMD_FULL_SCREEN, MENU_NONE, nullptr, {{VK_F11, 0}}, WHEN_ALWAYS},
    {CMD_SELECT_OLDER, MENU_NONE, nullptr, {{VK_UP, KEY_SHIFT}}, WHEN_ALWAYS},
    {CMD_SELECT_NEWER, MENU_NONE, nullptr, {{VK_DOWN, KEY_SHIFT}}, WHEN_ALWAYS},
};

struct NamedKey {
    int code;
    const char* name;
};
// Names that KeyName cannot work out from the code itself; a key missing here is shown as "Key "
// and its number.
constexpr NamedKey KEY_NAMES[] = {
    {VK_RETURN, "Enter"}, {VK_UP, "Up"}, {VK_DOWN, "Down"},
    {VK_END, "End"},     {VK_HOME, "Home"},          {VK_INSERT, "Ins"},       {VK_ADD, "Num +"},
    {VK_SUBTRACT, "Num -"}, {VK_OEM_PLUS, "="}, {VK_OEM_MINUS, "-"},
};

std::string KeyName(int code) {
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
    if (code >= VK_NUMPAD0 && code <= VK_NUMPAD0 + 9) return "Num " + std::to_string(code - VK_NUMPAD0);
    // The F keys have consecutive codes, so VK_F1 + 10 gives "F11".
    if (code >= VK_F1 && code < VK_F1 + 24) return "F" + std::to_string(code - VK_F1 + 1);
    const auto* found = std::find_if(std::begin(KEY_NAMES), std::end(KEY_NAMES),
                                     [code](const NamedKey& k) { return k.code == code; });
    return found != std::end(KEY_NAMES) ? found->name : "Key " + std::to_string(code);
}

}  // namespace

const char* const MENU_CAPTIONS[MENU_COUNT] = {"&File", "&Edit", "&Help"};

std::span<const Command> Commands() { return COMMANDS; }

// The result points into the constant table: it stays valid while the program runs and is not to
// be freed.
const Command* FindCommand(int id) {
    for (const Command& c : COMMANDS)
        if (c.id == id) return &c;
    return nullptr;
}

// Modifiers must match exactly, so Ctrl+Shift+Home does not count as Ctrl+Home. Unused key slots
// hold code 0 and are skipped, or a key press with code 0 would match them. If two rows shared a
// key, the upper one would win.
int CommandOfKey(const CommandKey& key) {
    for (const Command& c : COMMANDS)
        for (const CommandKey& k : c.keys)
            if (k.code != 0 && k.code == key.code && k.mods == key.mods) return c.id;
    return 0;
}

// The modifiers come in a fixed order, whatever the key: 'R' with CTRL_SHIFT gives "Ctrl+Shift+R".
// With KEY_CHAR the code is a character and is shown as it stands, without a lookup by KeyName.
std::string KeyText(const CommandKey& key) {
    std::string text;
    if (key.mods & KEY_CTRL) text += "Ctrl+";
    if (key.mods & KEY_ALT) text += "Alt+";
    if (key.mods & KEY_SHIFT) text += "Shift+";
    return text + (key.mods & KEY_CHAR ? std::string(1, static_cast<char>(key.code)) : KeyName(key.code));
}

std::string MenuItemText(const Command& command) {
    const CommandKey& first = command.keys[0];
    // The tab below sets the key apart from the caption, as in "&Copy", tab, "Ctrl+Shift+C". A
    // command without a key, or whose first key is a character, as with About, shows its caption
    // alone.
    if (first.code == 0 || (first.mods & KEY_CHAR)) return command.caption;
    return std::string(command.caption) + "\t" + KeyText(first);
}

bool PelorinApp::CommandEnabled(int id) const {
    const Command* command = FindCommand(id);
    if (!command) return false;
    switch (command->when) {
    case WHEN_ALWAYS: return true;
    case WHEN_LINKED:
        return connection.link.state == LinkState::Connecting || connection.link.state == LinkState::Connected ||
               connection.link.state == LinkState::Reconnecting;
    case WHEN_SELECTED: return selection.shown;
    case WHEN_LOGGING: return sessionLog.On();
    case WHEN_SENDING: return sending.pacer.Active();
    case WHEN_LINES: return const_cast<PelorinApp*>(this)->LinesSelected();
    case WHEN_SENDABLE: return connection.CanSend() && !sending.Active();
    // The Reconnecting state passes this test, so Reconnect can be offered beside Disconnect while
    // the link is in it. An empty list of recent connections rules the command out.
    case WHEN_RECONNECT:
        return connection.link.state != LinkState::Connecting && connection.link.state != LinkState::Connected &&
               !settings.recent.List().empty();
    }
    // A condition added without a case above ends here, which leaves its commands disabled.
    return false;
}
