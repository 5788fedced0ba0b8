// The connect dialog from its template: controls, layout, font, focus and tab order, limits, its results,
// and the Connect command that runs it with the default connection.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinHome.h"

namespace {

constexpr int NO_ID = 0xFFFF;  // a static text's number in the template

// The port field in the template, in dialog units: wider than five digits need at every DPI.
struct Place {
    int x, y, w, h;
};
constexpr Place PORT_FIELD{82, 44, 30, 12};

std::string FieldA(HWND dialog, int id) {
    char text[1024] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The host field's line: the edit control of its combo box, which has the focus for it.
HWND HostEdit(HWND dialog) { return FindWindowExW(GetDlgItem(dialog, 1000), nullptr, L"Edit", nullptr); }

using Corners = std::array<LONG, 4>;  // left, top, right, bottom

Corners Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A rectangle of the template, in dialog units, as pixels of the dialog's client area: its corner and
// its size, each converted on its own as the dialog manager places a control.
Corners Mapped(HWND dialog, int x, int y, int w, int h) {
    RECT corner{x, y, 0, 0};
    RECT size{w, h, 0, 0};
    MapDialogRect(dialog, &corner);
    MapDialogRect(dialog, &size);
    return {corner.left, corner.top, corner.left + size.left, corner.top + size.top};
}

Corners ClientRectOf(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return Of(r);
}


// Runs the dialog owned by owner, opened with oldhost and 23, and lets act answer it.
int RunDialog(HWND owner, std::string& host, std::string& port, const std::function<void(HWND)>& act) {
    int result = -1;
    bool secure = false;
    bool shown = WithModal([&] { result = plat::RunConnectDialog(winui::ToHandle(owner), host, port, secure, {}); }, act);
    EXPECT_TRUE(shown);
    return result;
}

class WinConnectDialog : public ::testing::Test {
protected:
    void SetUp() override { window = home.Start(); }

    WinHome home;
    HWND window = nullptr;
    std::string host = "oldhost";
    std::string port = "23";
};

TEST_F(WinConnectDialog, TemplateControlsInOrderWithTheirNumbersTextsPlacesAndStyles) {
    struct Control {
        const char* name;
        const wchar_t* cls;
        int id;
        const wchar_t* text;
        int x, y, w, h;
        LONG style;  // the bits it must carry; for a static text its alignment
    };
    const Control controls[] = {
        {"intro", L"Static", NO_ID, L"Enter telnet server to which I should connect.", 7, 7, 173, 14, SS_LEFT},
        {"host label", L"Static", NO_ID, L"Hostname:", 11, 31, 65, 8, SS_RIGHT},
        // The drop-down combo box's height is its list's, dropped: the field's own follows its font.
        {"host", L"ComboBox", 1000, L"oldhost", 82, 30, 87, 100, WS_TABSTOP | CBS_AUTOHSCROLL},
        {"port label", L"Static", NO_ID, L"Port:", 35, 45, 41, 9, SS_RIGHT},
        {"port", L"Edit", 1001, L"23", PORT_FIELD.x, PORT_FIELD.y, PORT_FIELD.w, PORT_FIELD.h,
         WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER},
        {"secure", L"Button", 1002, L"&Secure (TLS)", 118, 45, 62, 10, WS_TABSTOP | BS_AUTOCHECKBOX},
        {"OK", L"Button", 1, L"OK", 34, 74, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Cancel", L"Button", 2, L"Cancel", 107, 74, 50, 14, WS_TABSTOP},
    };
    int result = RunDialog(window, host, port, [&](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), L"pelorin - connect");
        const LONG frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        EXPECT_EQ(GetWindowLongW(dialog, GWL_STYLE) & frame, frame);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(Of(client), Mapped(dialog, 0, 0, 187, 95));
        // At 0,0 of the owner's client area.
        POINT owners{0, 0}, own{0, 0};
        ClientToScreen(window, &owners);
        ClientToScreen(dialog, &own);
        EXPECT_EQ(own.x, owners.x);
        EXPECT_EQ(own.y, owners.y);

        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_EQ(std::wstring(font.lfFaceName), L"MS Shell Dlg");
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
        ReleaseDC(nullptr, screen);

        HWND child = GetWindow(dialog, GW_CHILD);
        for (const Control& c : controls) {
            ASSERT_NE(child, nullptr) << "missing: " << c.name;
            EXPECT_EQ(ClassOf(child), c.cls) << c.name;
            EXPECT_EQ(GetDlgCtrlID(child), c.id) << c.name;
            EXPECT_EQ(WindowText(child), c.text) << c.name;
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            if (ClassOf(child) == L"ComboBox") {
                EXPECT_EQ(style & 3, CBS_DROPDOWN) << c.name;
                const Corners field = ClientRectOf(dialog, child);
                const Corners mapped = Mapped(dialog, c.x, c.y, c.w, c.h);
                EXPECT_EQ(Corners({field[0], field[1], field[2]}), Corners({mapped[0], mapped[1], mapped[2]})) << c.name;
                EXPECT_LT(field[3], Mapped(dialog, PORT_FIELD.x, PORT_FIELD.y, PORT_FIELD.w, PORT_FIELD.h)[1]) << c.name;
            } else {
                EXPECT_EQ(ClientRectOf(dialog, child), Mapped(dialog, c.x, c.y, c.w, c.h)) << c.name;
            }
            if (c.id == NO_ID) {
                EXPECT_EQ(style & SS_TYPEMASK, c.style) << c.name;
                EXPECT_EQ(style & WS_TABSTOP, 0) << c.name;
            } else {
                EXPECT_EQ(style & c.style, c.style) << c.name;
            }
            if (ClassOf(child) == L"Edit") {  // the field takes WS_BORDER out of its style and draws it
                RECT outer, inner;
                GetWindowRect(child, &outer);
                GetClientRect(child, &inner);
                EXPECT_GE((outer.right - outer.left) - inner.right, 2) << c.name;
            }
            child = GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_EQ(child, nullptr);
        EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDOK);

        // The focus starts in the host field; tab goes host, port, the check box, OK, Cancel and round
        // again.
        HWND expected[] = {GetDlgItem(dialog, 1000), GetDlgItem(dialog, 1001), GetDlgItem(dialog, IDC_SECURE),
                           GetDlgItem(dialog, IDOK), GetDlgItem(dialog, IDCANCEL), GetDlgItem(dialog, 1000)};
        EXPECT_EQ(GetFocus(), HostEdit(dialog));
        for (int i = 1; i < 6; ++i)
            EXPECT_EQ(GetNextDlgTabItem(dialog, expected[i - 1], FALSE), expected[i]) << "tab " << i;
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(result, 2);
}

// The widest port's digits in the field's font.
int WidestPortPx(HWND field, HFONT font) {
    HDC dc = GetDC(field);
    HGDIOBJ old = SelectObject(dc, font);
    int widest = 0;
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        const std::wstring five(5, digit);
        SIZE size{};
        GetTextExtentPoint32W(dc, five.c_str(), 5, &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(field, dc);
    return widest;
}

// Five digits fit the port field's text area, at 96 DPI and at 144 (where the dialog is made with its
// font at that DPI), and the host's combo box ends above it; the check box stands clear of it, and
// every control inside the dialog with a margin.
TEST_F(WinConnectDialog, ThePortFieldShowsFiveDigitsAtEveryDpiAndTheControlsFitTheDialog) {
    RunDialog(window, host, port, [&](HWND dialog) {
        HWND field = GetDlgItem(dialog, IDC_PORT);
        EXPECT_LT(ClientRectOf(dialog, field)[2], ClientRectOf(dialog, GetDlgItem(dialog, IDC_SECURE))[0]);
        const Corners inside = Mapped(dialog, 4, 4, 187 - 8, 95 - 8);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const Corners at = ClientRectOf(dialog, child);
            EXPECT_TRUE(at[0] >= inside[0] && at[1] >= inside[1] && at[2] <= inside[2] && at[3] <= inside[3])
                << "control " << GetDlgCtrlID(child);
        }
        for (int dpi : {96, 144}) {
            SCOPED_TRACE(dpi);
            const DialogFont at = DialogFontAt(dialog, dpi);
            if (dpi == 96) {  // the units as the dialog manager made them here
                EXPECT_EQ(Mapped(dialog, 0, 0, 4, 8)[2], at.unitX);
                EXPECT_EQ(Mapped(dialog, 0, 0, 4, 8)[3], at.unitY);
            }
            SetWindowPos(field, nullptr, 0, 0, MulDiv(PORT_FIELD.w, at.unitX, 4), MulDiv(PORT_FIELD.h, at.unitY, 8),
                         SWP_NOMOVE | SWP_NOZORDER);
            SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(at.font), TRUE);
            RECT text{};
            SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
            EXPECT_GE(text.right - text.left, WidestPortPx(field, at.font))
                << "text area " << text.right - text.left << " px";
            // The host's combo box, as tall as its font makes it, ends above the port field.
            HWND combo = GetDlgItem(dialog, IDC_HOST);
            SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(at.font), TRUE);
            RECT box{};
            GetWindowRect(combo, &box);
            EXPECT_LE(MulDiv(30, at.unitY, 8) + (box.bottom - box.top), MulDiv(PORT_FIELD.y, at.unitY, 8))
                << "combo box " << box.bottom - box.top << " px";
            SendMessageW(combo, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
            SendMessageW(field, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
            DeleteObject(at.font);
        }
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
}

TEST_F(WinConnectDialog, ResultsOfOkEnterCancelEscapeAndTheCloseBox) {
    struct Case {
        const char* name;
        std::function<void(HWND)> end;
        int result;
    };
    auto post = [](HWND target, UINT message, WPARAM wParam) { PostMessageW(target, message, wParam, 0); };
    const Case cases[] = {
        {"OK", [](HWND d) { SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); }, 1},
        {"Enter", [&](HWND d) { post(GetDlgItem(d, 1001), WM_KEYDOWN, VK_RETURN); }, 1},
        {"Cancel", [](HWND d) { SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }, 2},
        {"Escape", [&](HWND d) { post(GetDlgItem(d, 1000), WM_KEYDOWN, VK_ESCAPE); }, 2},
        {"close box", [&](HWND d) { post(d, WM_SYSCOMMAND, SC_CLOSE); }, 0},
    };
    for (const Case& c : cases) {
        host = "oldhost";
        port = "23";
        int result = RunDialog(window, host, port, [&](HWND dialog) {
            EXPECT_EQ(FieldA(dialog, 1000), "oldhost") << c.name;
            EXPECT_EQ(FieldA(dialog, 1001), "23") << c.name;
            SetDlgItemTextA(dialog, 1000, "newhost");
            SetDlgItemTextA(dialog, 1001, "2323");
            c.end(dialog);
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(host, c.result == 1 ? "newhost" : "oldhost") << c.name;
        EXPECT_EQ(port, c.result == 1 ? "2323" : "23") << c.name;
    }
}

TEST_F(WinConnectDialog, FieldsGiveAtMost255CharactersAndThePortTakesDigitsOnly) {
    int result = RunDialog(nullptr, host, port, [](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
        SetDlgItemTextA(dialog, 1000, std::string(300, 'h').c_str());
        HWND portField = GetDlgItem(dialog, 1001);
        SetWindowTextA(portField, "");
        for (char c : std::string("2a3-b 4")) SendMessageW(portField, WM_CHAR, static_cast<WPARAM>(c), 1);
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host, std::string(255, 'h'));
    EXPECT_EQ(port, "234");
}

// The host field lists the connections it is given. Choosing one, from the open list or with the
// arrow keys on the closed field, fills the host, the port and the check box; Enter in the host field
// is OK then, and what is typed there replaces the host as ever.
TEST_F(WinConnectDialog, TheHostFieldListsTheConnectionsAndChoosingOneFillsTheFields) {
    const std::vector<plat::ConnectChoice> choices = {{"myhost:2323", "myhost", "2323", false},
                                                      {"[::1]:992 (TLS)", "::1", "992", true}};
    struct Case {
        const char* what;
        bool dropped;       // chosen from the open list, else on the closed field
        const char* typed;  // then typed into the host field
        const char* host;
    };
    const Case cases[] = {{"from the open list", true, "", "::1"},
                          {"with the arrow keys", false, "", "::1"},
                          {"and then typed over", false, "[::1]:2323", "[::1]:2323"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = "myhost";
        port = "2323";
        bool secure = false;
        int result = -1;
        std::vector<std::wstring> items;
        std::string chosenHost, chosenPort;
        bool chosenSecure = false;
        const bool shown = WithModal(
            [&] { result = plat::RunConnectDialog(winui::ToHandle(window), host, port, secure, choices); },
            [&](HWND dialog) {
                HWND combo = GetDlgItem(dialog, 1000);
                for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
                    wchar_t text[256] = L"";
                    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    items.push_back(text);
                }
                EXPECT_EQ(FieldA(dialog, 1000), "myhost");
                EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "the list opens on the fields' own";
                // The open list takes the keys in the combo box; the closed field's arrows are its edit's.
                if (c.dropped) SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
                SendMessageW(c.dropped ? combo : HostEdit(dialog), WM_KEYDOWN, VK_DOWN, 1);
                if (c.dropped) SendMessageW(combo, WM_KEYDOWN, VK_RETURN, 1);  // the list closes on it
                PumpUntil([&] { return FieldA(dialog, 1001) == "992"; }, 2000);
                chosenHost = FieldA(dialog, 1000);
                chosenPort = FieldA(dialog, 1001);
                chosenSecure = IsDlgButtonChecked(dialog, IDC_SECURE) == BST_CHECKED;
                if (*c.typed) {
                    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
                    for (const char* t = c.typed; *t; ++t) SendMessageW(HostEdit(dialog), WM_CHAR, static_cast<WPARAM>(*t), 1);
                }
                PostMessageW(HostEdit(dialog), WM_KEYDOWN, VK_RETURN, 1);  // through the dialog's loop
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(items, (std::vector<std::wstring>{L"myhost:2323", L"[::1]:992 (TLS)"}));
        EXPECT_EQ(chosenHost, "::1");
        EXPECT_EQ(chosenPort, "992");
        EXPECT_TRUE(chosenSecure);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, "992");
        EXPECT_TRUE(secure);
    }
}

// The host field opens selected: typed keys replace it, at every opening.
TEST_F(WinConnectDialog, TypingReplacesTheHostItOpensWith) {
    host = "127.0.0.1";
    for (const std::string typed : {"10.0.0.2", "10.0.0.3"}) {
        int result = RunDialog(window, host, port, [&](HWND dialog) {
            HWND focus = GetFocus();
            EXPECT_EQ(focus, HostEdit(dialog));
            for (char c : typed) SendMessageW(focus, WM_CHAR, static_cast<WPARAM>(c), 1);
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(host, typed);
    }
}

// A missing host, a port that is not 1 to 65535 in the port field or after the host: OK shows a box
// that says so, titled as the dialog, and the dialog stays open with the field that holds it selected;
// good fields then close it.
TEST_F(WinConnectDialog, AFieldItCannotTakeKeepsItOpenWithTheFieldSelected) {
    struct Case {
        const char* host;
        const char* port;  // set as a paste would, past the field's digits-only typing
        int field;
        const wchar_t* said;
    };
    const wchar_t* range = L"Port must be a number from 1 to 65535";
    const wchar_t* missing = L"Enter a host name or address";
    const Case cases[] = {{"myhost", "99999", 1001, range}, {"myhost:70000", "23", 1000, range},
                          {"myhost", "0", 1001, range},     {"myhost", "00", 1001, range},
                          {"myhost", "abc", 1001, range},   {"", "23", 1000, missing},
                          {"   ", "23", 1000, missing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.host + "] / [" + c.port + "]");
        host = "oldhost";
        port = "23";
        std::wstring said, title;
        bool openAfter = false;
        bool selected = false;
        int result = RunDialog(window, host, port, [&](HWND dialog) {
            SetDlgItemTextA(dialog, 1000, c.host);
            SetDlgItemTextA(dialog, 1001, c.port);
            EXPECT_TRUE(WithModal([&] { SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); },
                                  [&](HWND box) {
                                      said = WindowText(GetDlgItem(box, NO_ID));
                                      title = WindowText(box);
                                      PostMessageW(box, WM_COMMAND, IDOK, 0);
                                  }));
            openAfter = IsWindow(dialog) && IsWindowVisible(dialog);
            // The host's combo box answers for its edit control.
            HWND field = c.field == 1000 ? HostEdit(dialog) : GetDlgItem(dialog, c.field);
            DWORD from = 0, to = 0;
            SendMessageW(GetDlgItem(dialog, c.field), c.field == 1000 ? CB_GETEDITSEL : EM_GETSEL,
                         reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            selected = GetFocus() == field && from == 0 && to == static_cast<DWORD>(GetWindowTextLengthW(field));
            SetDlgItemTextA(dialog, 1000, "newhost");
            SetDlgItemTextA(dialog, 1001, "2323");
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(title, L"pelorin - connect");
        EXPECT_TRUE(openAfter);
        EXPECT_TRUE(selected);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(host, "newhost");
        EXPECT_EQ(port, "2323");
    }
}

// Fills the open connect dialog and presses OK.
void Answer(HWND dialog, const std::string& hostText, const std::string& portText) {
    SetDlgItemTextA(dialog, 1000, hostText.c_str());
    SetDlgItemTextA(dialog, 1001, portText.c_str());
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

// A name with the port after it, looked up on the worker thread while the window goes on: the answer
// comes back as a window message, the attempt's connect as a socket message, the host that listens on
// 127.0.0.1 is reached, and a reset is told in the title in words.
TEST(WinConnectCommand, ANameWithItsPortConnectsAndAResetIsShownInTheTitle) {
    SettingsGuard settings;
    WinHome home;
    HWND window = home.Start();
    int port = 0;
    const int listener = ListenLoopback(port);
    const std::string typed = "localhost:" + std::to_string(port);
    EXPECT_TRUE(WithModal([&] { SendMessageW(window, WM_COMMAND, CMD_CONNECT, 0); },
                          [&](HWND dialog) { Answer(dialog, typed, "23"); }));
    EXPECT_EQ(pApp->connection.hostName, "localhost");
    EXPECT_EQ(pApp->connection.hostPort, port);
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 1; }));  // the listener's backlog takes it
    const int host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    const std::wstring title(typed.begin(), typed.end());
    EXPECT_EQ(WindowText(window), L"pelorin - " + title);
    const bool reset = ResetsReachThePeer();  // wine's sockets end the connection instead
    ResetSocket(host);
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 0; }));
    EXPECT_EQ(WindowText(window), L"pelorin - " + title + (reset ? L" (reset)" : L" (closed)"));
    CloseSocket(listener);
}

TEST(WinConnectCommand, ShowsTheDefaultConnectionSavesWhatOkChoseAndConnects) {
    SettingsGuard settings;
    WinHome home;
    HWND window = home.Start();
    int port = 0;
    int listener = ListenLoopback(port);
    const std::string portText = std::to_string(port);
    auto connect = [&] { SendMessageW(window, WM_COMMAND, CMD_CONNECT, 0); };

    EXPECT_TRUE(WithModal(connect, [&](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
        EXPECT_EQ(FieldA(dialog, 1000), "");
        EXPECT_EQ(FieldA(dialog, 1001), "23");
        Answer(dialog, "127.0.0.1", portText);
    }));
    EXPECT_EQ(pApp->connection.hostName, "127.0.0.1");
    EXPECT_EQ(pApp->connection.hostPort, port);
    EXPECT_NE(settings.Text().find("[Connections]\r\nDefault=127.0.0.1|" + portText + "\r\n"), std::string::npos)
        << settings.Text();
    int peer = AcceptConnection(listener);
    ASSERT_NE(peer, NO_SOCKET);
    EXPECT_TRUE(PumpUntil([] { return pApp->connection.connected == 1; }));

    // Cancel leaves the connection alone.
    const int sock = pApp->connection.telnet.Socket();
    EXPECT_TRUE(WithModal(connect, [&](HWND dialog) {
        EXPECT_EQ(FieldA(dialog, 1000), "127.0.0.1");
        EXPECT_EQ(FieldA(dialog, 1001), portText);
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }));
    EXPECT_EQ(pApp->connection.connected, 1);
    EXPECT_EQ(pApp->connection.telnet.Socket(), sock);

    // OK again drops the connection first; an empty port is 23, and the saved connection is replaced.
    EXPECT_TRUE(WithModal(connect, [&](HWND dialog) { Answer(dialog, "127.0.0.1", ""); }));
    EXPECT_EQ(pApp->connection.hostPort, 23);
    const std::string saved = settings.Text();
    EXPECT_NE(saved.find("Default=127.0.0.1|23\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Default=127.0.0.1|" + portText), std::string::npos) << saved;
    ASSERT_TRUE(WaitReadable(peer, 5000));
    char byte;
    EXPECT_EQ(RecvSocket(peer, &byte, 1), 0);
    CloseSocket(peer);
    CloseSocket(listener);
}

}  // namespace

namespace {

// The certificate box: its caption, the sentence and the details, the buttons of each question with
// Cancel the default, and the choice of each button.
TEST_F(WinConnectDialog, CertificateBoxShowsItsButtonsAndAnswersTheChoice) {
    struct Case {
        bool changed;
        int press;
        int choice;
    };
    const Case cases[] = {{false, IDC_CERT_ONCE, plat::CERT_ONCE},
                          {false, IDC_CERT_ALWAYS, plat::CERT_ALWAYS},
                          {false, IDCANCEL, plat::CERT_CANCEL},
                          {true, IDC_CERT_REPLACE, plat::CERT_REPLACE},
                          {true, IDCANCEL, plat::CERT_CANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        int result = -1;
        const bool shown = WithModal(
            [&] { result = plat::AskCertificate(winui::ToHandle(window), c.changed, "No trusted authority", "Subject: a\nIssuer: b"); },
            [&](HWND dialog) {
                EXPECT_EQ(WindowText(dialog), L"pelorin - certificate");
                EXPECT_EQ(FieldA(dialog, IDC_CERT_SENTENCE), "No trusted authority");
                EXPECT_EQ(FieldA(dialog, IDC_CERT_DETAILS), "Subject: a\r\nIssuer: b");
                EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, IDC_CERT_ONCE)) != 0, !c.changed);
                EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, IDC_CERT_ALWAYS)) != 0, !c.changed);
                EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, IDC_CERT_REPLACE)) != 0, c.changed);
                EXPECT_EQ(FieldA(dialog, IDC_CERT_ONCE), "Connect &once");
                EXPECT_EQ(FieldA(dialog, IDC_CERT_ALWAYS), "&Always trust this certificate");
                EXPECT_EQ(FieldA(dialog, IDC_CERT_REPLACE), "&Replace the stored certificate");
                EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDCANCEL);
                SendMessageW(GetDlgItem(dialog, c.press), BM_CLICK, 0, 0);
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(result, c.choice);
    }
}

// The tests' guard closes a certificate box that no test waits for as Escape would: the answer is
// Cancel, never a button that trusts the certificate and stores it for the tests that follow.
TEST_F(WinConnectDialog, ACertificateBoxNoTestWaitsForIsCancelled) {
    int result = -1;
    EXPECT_NONFATAL_FAILURE(
        result = plat::AskCertificate(winui::ToHandle(window), false, "No trusted authority", "Subject: a"),
        "a box came up that the test did not wait for: \"pelorin - certificate\": No trusted authority");
    EXPECT_EQ(result, plat::CERT_CANCEL);
}

// The sentence's label is as tall as its text, as the label draws it: a sentence of one line keeps the
// template's layout, a long one (two fingerprints after a long host name) grows the label, and the
// details and the buttons move down with it, all of them within the box and none over another.
TEST_F(WinConnectDialog, TheCertificateBoxShowsItsWholeSentence) {
    const std::string fingerprint = "SHA256:" + std::string(64, 'a');
    const std::string sentences[] = {
        "No trusted authority signed this certificate",
        "The certificate of a-rather-long-host-name.in.a.long.domain.example has changed: " + fingerprint + " is stored, " +
            fingerprint + " is presented & shown",
    };
    for (const std::string& sentence : sentences) {
        SCOPED_TRACE(sentence.size());
        const bool shown = WithModal([&] { plat::AskCertificate(winui::ToHandle(window), true, sentence, "Subject: a"); },
                                     [&](HWND dialog) {
            HWND label = GetDlgItem(dialog, IDC_CERT_SENTENCE);
            EXPECT_EQ(FieldA(dialog, IDC_CERT_SENTENCE), sentence);
            const Corners place = ClientRectOf(dialog, label);
            HDC dc = GetDC(label);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
            const std::wstring wide(sentence.begin(), sentence.end());
            RECT needed{0, 0, place[2] - place[0], 0};
            DrawTextW(dc, wide.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(label, dc);
            const Corners templated = Mapped(dialog, 7, 7, 286, 18);
            EXPECT_GE(place[3] - place[1], needed.bottom);
            EXPECT_EQ(place[3] - place[1], std::max<LONG>(needed.bottom, templated[3] - templated[1]));
            RECT client;
            GetClientRect(dialog, &client);
            const Corners details = ClientRectOf(dialog, GetDlgItem(dialog, IDC_CERT_DETAILS));
            EXPECT_GE(details[1], place[3]);
            for (int id : {IDC_CERT_REPLACE, IDCANCEL}) {
                const Corners button = ClientRectOf(dialog, GetDlgItem(dialog, id));
                EXPECT_GE(button[1], details[3]) << id;
                EXPECT_LE(button[3], client.bottom) << id;
            }
            SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        });
        EXPECT_TRUE(shown);
    }
}

// A connection made from the command line is offered by the dialog afterwards; File > Reconnect is
// greyed while connected, offered once the connection has ended, and its key connects to it again.
TEST(WinConnectCommand, TheCommandLinesConnectionIsOfferedAndReconnectConnectsToIt) {
    SettingsGuard settings;
    WinHome home;
    int port = 0;
    const int listener = ListenLoopback(port);
    const std::string made = "127.0.0.1:" + std::to_string(port);
    HWND window = home.Start("127.0.0.1 " + std::to_string(port));
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 1; }));
    int peer = AcceptConnection(listener);
    EXPECT_TRUE(Greyed(window, CMD_RECONNECT));
    EXPECT_TRUE(WithModal([&] { SendMessageW(window, WM_COMMAND, CMD_CONNECT, 0); },
                          [&](HWND dialog) {
                              HWND combo = GetDlgItem(dialog, 1000);
                              EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
                              wchar_t text[256] = L"";
                              SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
                              EXPECT_EQ(std::wstring(text), std::wstring(made.begin(), made.end()));
                              EXPECT_EQ(FieldA(dialog, 1000), "127.0.0.1");
                              EXPECT_EQ(FieldA(dialog, 1001), std::to_string(port));
                              SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                          }));
    EXPECT_NE(settings.Text().find("[Connections]\r\nRecent1=127.0.0.1|" + std::to_string(port) + "|0\r\n"),
              std::string::npos)
        << settings.Text();
    SendMessageW(window, WM_COMMAND, CMD_DISCONNECT, 0);
    CloseSocket(peer);
    ASSERT_FALSE(Greyed(window, CMD_RECONNECT));
    HACCEL accelerators = winui::BuildAccelerators();
    PressKey(window, accelerators, 'R', true, true);
    DestroyAcceleratorTable(accelerators);
    EXPECT_TRUE(Greyed(window, CMD_RECONNECT));
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 1; }));
    peer = AcceptConnection(listener);
    EXPECT_NE(peer, NO_SOCKET);
    EXPECT_EQ(WindowText(window), L"pelorin - " + std::wstring(made.begin(), made.end()));
    CloseSocket(peer);
    CloseSocket(listener);
}

}  // namespace
