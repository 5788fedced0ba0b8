// The key and host-character map: input codes, the map built at start-up, and the dispatch of actions.
#include "editor/InputCodes.h"
#include "editor/Editor.h"

namespace {

std::uint32_t HostCode(int mode, std::uint8_t ch) { return (static_cast<std::uint32_t>(mode) << 16) | ch; }

std::uint32_t KeyCode(int mode, int shift, int ctrl, int alt, int keyDown, std::uint8_t code) {
    std::uint32_t c = (static_cast<std::uint32_t>(mode) << 16) | IC_KEY | code;
    if (shift) c |= IC_SHIFT;
    if (ctrl) c |= IC_CTRL;
    if (alt) c |= IC_ALT;
    if (keyDown) c |= IC_KEYDOWN;
    return c;
}

}  // namespace

void Editor::BuildKeyMap() {
    for (int c = 1; c <= 127; ++c) {
        mapcode(HostCode(MODE_TERM, static_cast<std::uint8_t>(c)), ACT_HOSTCHAR);
        mapcode(KeyCode(MODE_TERM, 0, 0, 0, 0, static_cast<std::uint8_t>(c)), ACT_TYPE);
    }
    mapcode(HostCode(MODE_TERM, 8), ACT_HOSTBS);
    mapcode(HostCode(MODE_TERM, 9), ACT_HOSTTAB);
    mapcode(HostCode(MODE_TERM, 13), ACT_HOSTCR);
    mapcode(HostCode(MODE_TERM, 10), ACT_HOSTLF);
    mapcode(KeyCode(MODE_TERM, 0, 0, 0, 1, VK_F2), ACT_DUMP);
    mapcode(KeyCode(MODE_TERM, 0, 0, 0, 1, VK_F3), ACT_REFRESH);
    mapcode(KeyCode(MODE_TERM, 0, 0, 0, 0, 13), ACT_ENTER);
    mapcode(KeyCode(MODE_TERM, 0, 0, 0, 0, 8), ACT_LEFT);
    mapcode(KeyCode(MODE_TERM, 0, 0, 0, 1, VK_LEFT), ACT_LEFT);
    mapcode(KeyCode(MODE_TERM, 0, 0, 0, 1, VK_RIGHT), ACT_RIGHT);
    mapcode(KeyCode(MODE_TERM, 0, 0, 0, 1, VK_UP), ACT_UP);
    MapKey(MODE_TERM, 0, 0, 0, 1, VK_DOWN, ACT_DOWN);
    MapKey(MODE_TERM, 0, 0, 0, 1, VK_PRIOR, ACT_PGUP);
    MapKey(MODE_TERM, 0, 0, 0, 1, VK_NEXT, ACT_PGDN);
    MapKey(MODE_TERM, 0, 0, 0, 1, VK_DELETE, ACT_DELETE);
    MapKey(MODE_TERM, 0, 0, 0, 1, VK_INSERT, ACT_INSERT);
}

void Editor::MapKey(int mode, int shift, int ctrl, int alt, int keyDown, std::uint8_t code, int action) {
    mapcode(KeyCode(mode, shift, ctrl, alt, keyDown, code), action);
}

// Every entry of the map is made here. A host character's entry (bits 15-8 clear) of modes 0 to 2 is
// also written into the table of host actions, which answers for the map at every host byte.
void Editor::mapcode(std::uint32_t code, std::int32_t action) {
    keyMap[code] = action;
    const std::uint32_t mode = code >> 16;
    if ((code & 0xFF00u) == 0 && mode < HOST_MODES) hostActions[mode][code & 0xFF] = action;
}

int Editor::LookupKey(int shift, int ctrl, int alt, int keyDown, int code) {
    inputChar = static_cast<std::uint8_t>(code & 0xFF);
    return DispatchCode(KeyCode(programMode, shift != 0, ctrl != 0, alt != 0, keyDown != 0, inputChar));
}

// A byte without an entry has action 0 in the table, which runs nothing, as a miss in the map does.
void Editor::OnHostChar(int ch) {
    inputChar = static_cast<std::uint8_t>(ch & 0xFF);
    if (programMode >= 0 && programMode < HOST_MODES)
        RunAction(hostActions[programMode][inputChar]);
    else
        DispatchCode(HostCode(programMode, inputChar));
}

int Editor::DispatchCode(std::uint32_t code) {
    auto it = keyMap.find(code);
    if (it == keyMap.end()) return 0;
    RunAction(it->second);
    return 1;
}

void Editor::RunAction(int action) {
    // A key that types or edits ends the selection; moving through the history keeps it.
    if (action == ACT_TYPE || action == ACT_ENTER || action == ACT_LEFT || action == ACT_RIGHT ||
        action == ACT_DELETE || action == ACT_INSERT)
        events.SelectionEnded();
    switch (action) {
    case ACT_DUMP: store.DebugDump("from keypress"); break;
    case ACT_REFRESH: RefreshScreen(); break;
    case ACT_HOSTCHAR: trrch(); break;
    case ACT_HOSTCR: trrcr(); break;
    case ACT_HOSTLF: trrlf(); break;
    case ACT_HOSTBS: trrbs(); break;
    case ACT_HOSTTAB: trrtab(); break;
    case ACT_INSERT: kbins(); break;
    case ACT_TYPE: kbchar(); break;
    case ACT_ENTER: kbenter(); break;
    case ACT_LEFT: kbleft(); break;
    case ACT_RIGHT: kbright(); break;
    case ACT_UP: kbup(); break;
    case ACT_DOWN: kbdown(); break;
    case ACT_PGUP: kbpgup(); break;
    case ACT_PGDN: kbpgdn(); break;
    case ACT_DELETE: kbdel(); break;
    default: break;
    }
}
