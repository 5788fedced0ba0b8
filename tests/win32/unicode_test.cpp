// Texts that go to Windows and come back, beyond the ANSI code page: the program's UTF-8 as UTF-16 in
// the title, the message boxes, the connect dialog's fields and the find field.
#include <gtest/gtest.h>

#include <string>

#include "shell/PelorinApp.h"
#include "tests/win32/WinHome.h"

namespace {

// "Łódź 東京" in UTF-8 and in UTF-16: letters of no one ANSI code page.
const std::string NAME = "\xc5\x81\xc3\xb3\x64\xc5\xba \xe6\x9d\xb1\xe4\xba\xac";
const std::wstring WIDE_NAME = L"\u0141\u00f3d\u017a \u6771\u4eac";

TEST(WinUnicode, TitleAndMessageBoxesTakeUtf8) {
    WinHome home;
    HWND window = home.Start();
    plat::SetTitle(winui::ToHandle(window), "pelorin - " + NAME + ":23");
    EXPECT_EQ(WindowText(window), L"pelorin - " + WIDE_NAME + L":23");

    std::wstring caption, text;
    EXPECT_TRUE(WithModal([&] { plat::ShowMessageBox(winui::ToHandle(window), NAME + "\r\n", NAME, plat::BOX_ERROR); },
                          [&](HWND box) {
                              caption = WindowText(box);
                              text = WindowText(GetDlgItem(box, 0xFFFF));
                              SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                          }));
    EXPECT_EQ(caption, WIDE_NAME);
    EXPECT_EQ(text, WIDE_NAME + L"\r\n");
}

TEST(WinUnicode, ConnectDialogFieldsInAndOut) {
    WinHome home;
    HWND window = home.Start();
    std::string host = NAME;
    std::string port = "23";
    bool secure = false;
    std::wstring shown;
    EXPECT_TRUE(WithModal([&] { plat::RunConnectDialog(winui::ToHandle(window), host, port, secure, {}); },
                          [&](HWND dialog) {
                              shown = WindowText(GetDlgItem(dialog, 1000));
                              SetDlgItemTextW(dialog, 1000, L"\u017c\u00f3\u0142w.example");  // "żółw.example"
                              SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                          }));
    EXPECT_EQ(shown, WIDE_NAME);
    EXPECT_EQ(host, "\xc5\xbc\xc3\xb3\xc5\x82w.example");
}

TEST(WinUnicode, FindFieldGivesUtf8) {
    WinHome home;
    HWND window = home.Start();
    SendMessageW(window, WM_COMMAND, CMD_FIND, 0);
    ASSERT_NE(winui::FindField(), nullptr);
    SetWindowTextW(winui::FindField(), WIDE_NAME.c_str());
    EXPECT_EQ(pApp->findText, NAME);
}

}  // namespace
