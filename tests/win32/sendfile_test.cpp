// File > Send file... in the Windows window: greyed while there is no connection to send to, the common
// Open dialog behind it, the question, and the chosen file's lines at a host on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/WholeFile.h"
#include "tests/win32/WinHome.h"
#include "tests/win32/WinSession.h"

namespace {

// The question that follows the dialog, answered with OK from a timer of the thread while it is up.
std::wstring question;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    if (!IsWindowVisible(window) || ClassOf(window) != L"#32770" || WindowText(window) != L"pelorin - send file")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void CALLBACK AnswerQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box) return;
    KillTimer(nullptr, timer);
    question = BoxText(box);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

using WinSendFile = WinSession;

// Offered while connected and nothing is being sent; the file chosen in the Open dialog goes to the
// host after the question, each line end one Enter and the last line given its own, paced (a host that
// never answers gets the rest after PasteWait); greyed once the host has gone.
TEST_F(WinSendFile, OfferedWhileConnectedAndTheChosenFileArrives) {
    EXPECT_FALSE(Greyed(window, CMD_SEND_FILE));
    pApp->settings.pasteWait = 200;
    const std::string path = (std::filesystem::path(home.dir) / "notes.txt").string();
    ASSERT_TRUE(WriteWholeFile(path, "first\r\nsecond\nthird"));
    question.clear();
    EXPECT_TRUE(WithModal([&] { SendMessageW(window, WM_COMMAND, CMD_SEND_FILE, 0); },
                          [&](HWND dialog) {
                              EXPECT_EQ(WindowText(dialog), L"pelorin - send file");
                              EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
                              ASSERT_NE(FileNameField(dialog), nullptr);
                              SetWindowTextA(FileNameField(dialog), path.c_str());
                              SetTimer(nullptr, 0, 50, AnswerQuestion);
                              PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                          }));
    EXPECT_EQ(question, L"Send 3 lines of notes.txt to 127.0.0.1:" + std::to_wstring(port) + L"?");
    EXPECT_EQ(ReadBytes(peer, 6, 1000), "first\r");
    EXPECT_TRUE(Greyed(window, CMD_SEND_FILE)) << "lines are being sent";
    std::string rest;
    EXPECT_TRUE(PumpUntil([&] {
        rest += ReadWaiting(peer);
        return rest.size() >= 13;
    }));
    EXPECT_EQ(rest, "second\rthird\r");
    EXPECT_TRUE(PumpUntil([&] { return !pApp->sending.Active(); }));
    EXPECT_FALSE(Greyed(window, CMD_SEND_FILE));

    CloseSocket(peer);
    peer = NO_SOCKET;
    EXPECT_TRUE(PumpUntil([] { return !pApp->connection.CanSend(); }));
    EXPECT_TRUE(Greyed(window, CMD_SEND_FILE));
}

}  // namespace
