// The window while the host floods it: real key input still reaches the host, the window is painted,
// and a menu and a box opened meanwhile answer while the reads go on inside their loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "resources/resource.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinHome.h"
#include "tests/win32/WinSession.h"

namespace {

constexpr int FLOOD_BLOCK = 64 * 1024;
constexpr int KEY_DEADLINE_MS = 10000;
constexpr UINT_PTR PICK_TIMER = 0x51;
constexpr UINT POLL_MS = 50;

// A host that sends lines without pause until it is stopped, and notes what it reads meanwhile.
class FloodingHost {
public:
    explicit FloodingHost(int s) : peer(s), sender([this] { Send(); }), reader([this] { Read(); }) {}
    ~FloodingHost() { Stop(); }

    // The window reads on until the host's last block is sent.
    void Stop() {
        running = false;
        PumpUntil([this] { return !sending; }, KEY_DEADLINE_MS);
        if (sender.joinable()) sender.join();
        if (reader.joinable()) reader.join();
    }
    // The bytes the host has sent, and whether it has read the byte c from the window.
    long long Sent() const { return sent; }
    bool Got(char c) const { return gotKey.load() == c; }

private:
    void Send() {
        for (long long line = 0; running;) {
            std::string block;
            while (block.size() < FLOOD_BLOCK) block += "flood line " + std::to_string(line++) + " of the host\r\n";
            if (!SendAllBytes(peer, block)) break;
            sent += static_cast<long long>(block.size());
        }
        sending = false;
    }
    void Read() {
        while (running) {
            if (!WaitReadable(peer, 20)) continue;
            const std::string got = ReadWaiting(peer);
            if (got.empty()) return;
            gotKey = got.back();
        }
    }

    int peer;
    std::atomic<bool> running{true};
    std::atomic<bool> sending{true};
    std::atomic<long long> sent{0};
    std::atomic<char> gotKey{0};
    std::thread sender;
    std::thread reader;
};

// The number of the newest flood line on the screen: how far the window has read.
long long LastFloodLine() {
    const std::string screen(pApp->editor.screen, sizeof pApp->editor.screen);
    constexpr const char* MARK = "flood line ";
    long long last = -1;
    for (std::size_t at = screen.find(MARK); at != std::string::npos; at = screen.find(MARK, at + 1))
        last = std::max(last, std::atoll(screen.c_str() + at + std::char_traits<char>::length(MARK)));
    return last;
}

constexpr long long LINES_A_WHILE = 5000;  // lines the window reads in a good while of the flood

// The window's procedure with a count of its paints in front.
WNDPROC windowProc = nullptr;
int paints = 0;

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++paints;
    return CallWindowProcW(windowProc, window, message, wParam, lParam);
}

void KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

class WinFlood : public WinSession {
protected:
    void SetUp() override {
        WinSession::SetUp();
        paints = 0;
        windowProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountPaints)));
        SetForegroundWindow(window);
        SetFocus(window);
        host.emplace(peer);
        // The flood is under way once the window has read a good deal of it.
        ASSERT_TRUE(PumpUntil([] { return LastFloodLine() > LINES_A_WHILE; }, 20000));
    }
    void TearDown() override {
        if (host) host->Stop();
        WinSession::TearDown();
    }

    std::optional<FloodingHost> host;
};

TEST_F(WinFlood, AKeyTypedDuringTheFloodReachesTheHostWhileTheFloodGoesOn) {
    KeyInput('Q', false);
    KeyInput('Q', true);
    ASSERT_TRUE(PumpUntil([&] { return host->Got('q'); }, KEY_DEADLINE_MS)) << "the key never reached the host";
    // The flood goes on, and the window still reads it.
    const long long atKey = LastFloodLine();
    EXPECT_TRUE(PumpUntil([&] { return LastFloodLine() > atKey + LINES_A_WHILE; }, KEY_DEADLINE_MS));
}

// A good while of the flood, as long as a few frames take at least: the window reads on and is painted
// meanwhile.
TEST_F(WinFlood, TheWindowIsPaintedDuringTheFlood) {
    constexpr int FRAMES_MS = 200;
    const int before = paints;
    const long long from = LastFloodLine();
    const DWORD start = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return LastFloodLine() > from + 4 * LINES_A_WHILE && GetTickCount() - start >= FRAMES_MS; },
                          20000));
    EXPECT_GE(paints - before, 3);
}

// Reads go on inside a menu's and a box's own loops: each stays open until the window has read a good
// while of the flood, then a timer of its loop answers it as a user would.
long long readUntil = 0;

void CALLBACK PickFirstItem(HWND w, UINT, UINT_PTR id, DWORD) {
    if (LastFloodLine() < readUntil) return;
    KillTimer(w, id);
    PostMessageW(w, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0);
}

void CALLBACK ClickOk(HWND box, UINT, UINT_PTR id, DWORD) {
    if (LastFloodLine() < readUntil) return;
    KillTimer(box, id);
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

TEST_F(WinFlood, AMenuAndABoxOpenedDuringTheFloodAnswer) {
    HMENU file = GetSubMenu(GetMenu(window), 0);
    ASSERT_NE(file, nullptr);
    readUntil = LastFloodLine() + LINES_A_WHILE;
    SetTimer(window, PICK_TIMER, POLL_MS, PickFirstItem);
    const UINT chosen = TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, window, nullptr);
    KillTimer(window, PICK_TIMER);
    EXPECT_EQ(chosen, GetMenuItemID(file, 0));
    EXPECT_GE(LastFloodLine(), readUntil);

    readUntil = LastFloodLine() + LINES_A_WHILE;
    EXPECT_TRUE(WithModal([&] { SendMessageW(window, WM_COMMAND, CMD_ABOUT, 0); },
                          [&](HWND box) { SetTimer(box, PICK_TIMER, POLL_MS, ClickOk); }));
    EXPECT_GE(LastFloodLine(), readUntil);
}

}  // namespace
