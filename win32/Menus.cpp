// The main menu and the accelerator table, built from the command table, and a menu's items offered or
// greyed out as it opens.
#include "win32/Win32.h"

#include <vector>

#include "shell/PelorinApp.h"

namespace winui {

namespace {

// Copies each char into one wchar_t with no decoding, so the captions and item texts must stay
// ASCII.
std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

BYTE AcceleratorFlags(const CommandKey& key) {
    // Without FVIRTKEY, Windows matches the key's code against a character instead of a virtual
    // key; Ctrl+Shift on a virtual key gives FVIRTKEY | FSHIFT | FCONTROL.
    BYTE flags = (key.mods & KEY_CHAR) ? 0 : FVIRTKEY;
    if (key.mods & KEY_SHIFT) flags |= FSHIFT;
    if (key.mods & KEY_CTRL) flags |= FCONTROL;
    if (key.mods & KEY_ALT) flags |= FALT;
    return flags;
}

}  // namespace

HMENU BuildMainMenu() {
    HMENU bar = CreateMenu();
    HMENU menus[MENU_COUNT];
    for (int m = 0; m < MENU_COUNT; ++m) {
        menus[m] = CreatePopupMenu();
        AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menus[m]), Widened(MENU_CAPTIONS[m]).c_str());
    }
    // Items follow the command table's order within their menu; MENU_NONE has to be skipped, since
    // the menu value indexes the array.
    for (const Command& command : Commands())
        if (command.menu != MENU_NONE)
            AppendMenuW(menus[command.menu], MF_STRING, static_cast<UINT_PTR>(command.id),
                        Widened(MenuItemText(command)).c_str());
    return bar;
}

// One row for each key, so a command with two keys gets two rows with the same id; code 0 marks an
// empty slot.
HACCEL BuildAccelerators() {
    std::vector<ACCEL> rows;
    for (const Command& command : Commands())
        for (const CommandKey& key : command.keys)
            if (key.code != 0)
                rows.push_back({AcceleratorFlags(key), static_cast<WORD>(key.code), static_cast<WORD>(command.id)});
    return CreateAcceleratorTableW(rows.data(), static_cast<int>(rows.size()));
}

// Runs at each WM_INITMENUPOPUP, so the items show what the logic allows at that moment.
void OfferMenuItems(HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        if (!FindCommand(static_cast<int>(id))) continue;  // a submenu, or an item of no command
        EnableMenuItem(menu, id, MF_BYCOMMAND | (pApp->CommandEnabled(static_cast<int>(id)) ? MF_ENABLED : MF_GRAYED));
    }
}

}  // namespace winui
