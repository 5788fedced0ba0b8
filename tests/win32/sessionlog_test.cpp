// The session log in the Windows program: the common Save As dialog behind File > Log to file..., Stop
// logging greyed out while no log is on (also across full screen), and the box of a file that cannot be
// opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/WholeFile.h"
#include "tests/win32/WinHome.h"

namespace {

// File > Log to file..., with act answering the dialog.
void RunLogDialog(HWND window, const std::function<void(HWND)>& act) {
    EXPECT_TRUE(WithModal([&] { SendMessageW(window, WM_COMMAND, CMD_LOG_FILE, 0); },
                          [&](HWND dialog) {
                              EXPECT_EQ(WindowText(dialog), L"pelorin - log to file");
                              EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
                              ASSERT_NE(FileNameField(dialog), nullptr);
                              act(dialog);
                          }));
}

TEST(WinSessionLog, StopLoggingIsGreyedWhileNoLogIsOnAlsoAcrossFullScreen) {
    WinHome home;
    HWND window = home.Start();
    EXPECT_FALSE(Greyed(window, CMD_LOG_FILE));
    EXPECT_TRUE(Greyed(window, CMD_STOP_LOG));
    pApp->StartSessionLog("on.log");
    EXPECT_FALSE(Greyed(window, CMD_STOP_LOG));

    SendMessageW(window, WM_COMMAND, CMD_FULL_SCREEN, 0);
    ASSERT_EQ(GetMenu(window), nullptr);
    SendMessageW(window, WM_COMMAND, CMD_STOP_LOG, 0);
    EXPECT_FALSE(pApp->sessionLog.IsOpen());
    SendMessageW(window, WM_COMMAND, CMD_FULL_SCREEN, 0);
    ASSERT_NE(GetMenu(window), nullptr);
    EXPECT_TRUE(Greyed(window, CMD_STOP_LOG));
}

// A file that exists is taken without a question, as the log appends to it; the dialog offers it next
// time; Cancel leaves the log off.
TEST(WinSessionLog, TheSaveDialogTakesAFileThatExistsAndOffersItAgain) {
    WinHome home;
    HWND window = home.Start();
    const std::string path = (std::filesystem::path(home.dir) / "exists.log").string();
    ASSERT_TRUE(WriteWholeFile(path, "kept\n"));

    RunLogDialog(window, [&](HWND dialog) {
        SetWindowTextA(FileNameField(dialog), path.c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(pApp->sessionLog.IsOpen());
    EXPECT_EQ(pApp->sessionLog.Path(), path);
    EXPECT_FALSE(Greyed(window, CMD_STOP_LOG));
    EXPECT_EQ(ReadWholeFile(path), "kept\n");

    SendMessageW(window, WM_COMMAND, CMD_STOP_LOG, 0);
    EXPECT_TRUE(Greyed(window, CMD_STOP_LOG));
    std::wstring offered;
    RunLogDialog(window, [&](HWND dialog) {
        offered = WindowText(FileNameField(dialog));
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_NE(offered.find(L"exists.log"), std::wstring::npos);
    EXPECT_FALSE(pApp->sessionLog.IsOpen());
    EXPECT_EQ(ReadWholeFile(path), "kept\n");
}

TEST(WinSessionLog, AFileThatCannotBeOpenedIsAnErrorBox) {
    WinHome home;
    std::wstring caption, text;
    bool cancel = true;
    EXPECT_TRUE(WithModal([&] { home.Start("-l:missing\\s.log"); },
                          [&](HWND box) {
                              caption = WindowText(box);
                              text = WindowText(GetDlgItem(box, 0xFFFF));
                              cancel = GetDlgItem(box, IDCANCEL) != nullptr;
                              SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                          }));
    EXPECT_EQ(caption, L"pelorin - session log");
    EXPECT_EQ(text.rfind(L"Session log not started: missing\\s.log: ", 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(Greyed(home.window, CMD_STOP_LOG));
    EXPECT_FALSE(PostedQuit().has_value());
}

}  // namespace
