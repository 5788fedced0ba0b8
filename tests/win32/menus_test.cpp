// The Windows window's menu and accelerators, built from the command table, and its items offered as
// the table says when a menu opens.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/PelorinApp.h"
#include "tests/win32/WinHome.h"
#include "tests/win32/WinSession.h"

namespace {

using Items = std::vector<std::pair<std::wstring, UINT>>;
using Accelerators = std::set<std::tuple<int, WORD, WORD>>;

Items MenuItems(HMENU menu) {
    Items items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.emplace_back(text, GetMenuItemID(menu, i));
    }
    return items;
}

Accelerators Rows(HACCEL table) {
    ACCEL entries[64];
    const int n = CopyAcceleratorTableW(table, entries, 64);
    Accelerators rows;
    for (int i = 0; i < n; ++i)
        rows.emplace(entries[i].fVirt & (FALT | FVIRTKEY | FSHIFT | FCONTROL), entries[i].key, entries[i].cmd);
    EXPECT_EQ(static_cast<std::size_t>(n), rows.size()) << "a row twice";
    return rows;
}

std::wstring Widened(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The items and the access letters users and tests reach them by, the key text after a tab.
TEST(WinMenus, TheMenuBarHoldsTheTablesItemsInOrder) {
    WinHome home;
    HMENU menu = GetMenu(home.Start());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuItems(menu), (Items{{L"&File", static_cast<UINT>(-1)},
                                      {L"&Edit", static_cast<UINT>(-1)},
                                      {L"&Help", static_cast<UINT>(-1)}}));
    EXPECT_EQ(MenuItems(GetSubMenu(menu, 0)), (Items{{L"&Connect...", 32772},
                                                     {L"&Disconnect", 32771},
                                                     {L"&Reconnect\tCtrl+Shift+R", 32801},
                                                     {L"&Log to file...", 32793},
                                                     {L"S&top logging", 32794},
                                                     {L"Save &history...", 32799},
                                                     {L"Send &file...", 32802},
                                                     {L"E&xit", 105}}));
    EXPECT_EQ(MenuItems(GetSubMenu(menu, 1)), (Items{{L"&Copy\tCtrl+Shift+C", 32790},
                                                    {L"&Paste\tCtrl+Shift+V", 32791},
                                                    {L"&Find...\tCtrl+Shift+F", 32792},
                                                    {L"Send selected &lines\tCtrl+Shift+Enter", 32796},
                                                    {L"Stop &sending\tCtrl+Shift+X", 32795},
                                                    {L"&Options...", 32800}}));
    EXPECT_EQ(MenuItems(GetSubMenu(menu, 2)), (Items{{L"&About ...", 104}}));

    Items fromTable[MENU_COUNT];
    for (const Command& c : Commands())
        if (c.menu != MENU_NONE) fromTable[c.menu].emplace_back(Widened(MenuItemText(c)), c.id);
    for (int m = 0; m < MENU_COUNT; ++m) EXPECT_EQ(MenuItems(GetSubMenu(menu, m)), fromTable[m]) << m;
}

// Alt with "?" and "/" give About; the keys that are commands of their own give theirs: the history
// keys, the zoom and full screen, copy, paste and find. Nothing else, and each one row of the table.
TEST(WinMenus, TheAcceleratorsAreTheTablesKeys) {
    const Accelerators expected = {
        {FALT, '?', 104},
        {FALT, '/', 104},
        {FVIRTKEY | FCONTROL, VK_HOME, 32780},
        {FVIRTKEY | FCONTROL, VK_END, 32781},
        {FVIRTKEY, VK_HOME, 32782},
        {FVIRTKEY, VK_END, 32783},
        {FVIRTKEY | FCONTROL, VK_OEM_PLUS, 32784},
        {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, 32784},
        {FVIRTKEY | FCONTROL, VK_ADD, 32784},
        {FVIRTKEY | FCONTROL, VK_OEM_MINUS, 32785},
        {FVIRTKEY | FCONTROL, VK_SUBTRACT, 32785},
        {FVIRTKEY | FCONTROL, '0', 32786},
        {FVIRTKEY | FCONTROL, VK_NUMPAD0, 32786},
        {FVIRTKEY, VK_F11, 32787},
        {FVIRTKEY | FSHIFT, VK_UP, 32797},
        {FVIRTKEY | FSHIFT, VK_DOWN, 32798},
        {FVIRTKEY | FCONTROL | FSHIFT, 'C', 32790},
        {FVIRTKEY | FCONTROL, VK_INSERT, 32790},
        {FVIRTKEY | FCONTROL | FSHIFT, 'V', 32791},
        {FVIRTKEY | FSHIFT, VK_INSERT, 32791},
        {FVIRTKEY | FCONTROL | FSHIFT, 'F', 32792},
        {FVIRTKEY | FCONTROL | FSHIFT, VK_RETURN, 32796},
        {FVIRTKEY | FCONTROL | FSHIFT, 'X', 32795},
        {FVIRTKEY | FCONTROL | FSHIFT, 'R', 32801},
    };
    HACCEL table = winui::BuildAccelerators();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Rows(table), expected);
    DestroyAcceleratorTable(table);
}

// Disconnect is offered only while a connection is up or under way.
TEST(WinMenus, DisconnectIsGreyedWithoutAConnection) {
    WinHome home;
    HWND window = home.Start();
    EXPECT_TRUE(Greyed(window, CMD_DISCONNECT));
    EXPECT_FALSE(Greyed(window, CMD_CONNECT));
    EXPECT_FALSE(Greyed(window, CMD_EXIT));
    // The window menu's items are the system's own.
    HMENU system = GetSystemMenu(window, FALSE);
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, TRUE));
    EXPECT_FALSE(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
}

class WinMenusConnected : public WinSession {};

TEST_F(WinMenusConnected, DisconnectIsOfferedWhileConnectedAndItsItemEndsTheConnection) {
    EXPECT_FALSE(Greyed(window, CMD_DISCONNECT));
    SendMessageW(window, WM_COMMAND, CMD_DISCONNECT, 0);
    EXPECT_NE(pApp->connection.connected, 1);
    EXPECT_TRUE(Greyed(window, CMD_DISCONNECT));
}

// A key of a command that is not offered is taken by the accelerators and does nothing: Ctrl+Shift+C
// without a selection neither copies nor reaches the host as Ctrl+C.
TEST_F(WinMenusConnected, TheKeyOfAGreyedCommandDoesNothing) {
    HACCEL accelerators = winui::BuildAccelerators();
    plat::SetClipboardText("before", false);
    PressKey(window, accelerators, 'C', true, true);
    EXPECT_EQ(plat::GetClipboardText(false), "before");
    EXPECT_EQ(ReadBytes(peer, 1, 300), "");
    DestroyAcceleratorTable(accelerators);
}

}  // namespace
