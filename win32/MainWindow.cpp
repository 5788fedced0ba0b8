// The main window's procedure and its message table, which hands each message to an entry point of the logic.
#include "win32/Win32.h"

#include <cstdlib>

#include "editor/TypedCharacter.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "win32/UiaProvider.h"

namespace winui {

namespace {

constexpr UINT WM_DPICHANGED_MESSAGE = 0x02E0;  // WM_DPICHANGED, of Windows 8.1 and later

// Bit 29 of a key message's lParam: Alt was held.
int AltBit(LPARAM lParam) { return (lParam >> 29) & 1; }

int KeyIsDown(int virtualKey) { return GetKeyState(virtualKey) < 0 ? 1 : 0; }

void KeyDown(WPARAM wParam, LPARAM lParam) {
    pApp->OnKeyDown(KeyIsDown(VK_SHIFT), KeyIsDown(VK_CONTROL), AltBit(lParam), static_cast<int>(wParam));
}

int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// A press soon after a double click, close to it, is a triple click.
struct DoubleClick {
    DWORD time = 0;
    POINT at{};
    bool recent = false;
} lastDoubleClick;

int ClicksOfPress(LPARAM lParam) {
    const bool triple = lastDoubleClick.recent && GetMessageTime() - lastDoubleClick.time <= GetDoubleClickTime() &&
                        std::abs(PointX(lParam) - lastDoubleClick.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(PointY(lParam) - lastDoubleClick.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
    lastDoubleClick.recent = false;
    return triple ? 3 : 1;
}

// The left button: a press captures the mouse, so that a drag past the window's edge still selects.
LRESULT Mouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(window);
        pApp->OnMouseDown(PointX(lParam), PointY(lParam), ClicksOfPress(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        lastDoubleClick = {static_cast<DWORD>(GetMessageTime()), {PointX(lParam), PointY(lParam)}, true};
        SetCapture(window);
        pApp->OnMouseDown(PointX(lParam), PointY(lParam), 2);
        break;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) pApp->OnMouseMove(PointX(lParam), PointY(lParam));
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        pApp->OnMouseUp(PointX(lParam), PointY(lParam));
        break;
    case WM_MBUTTONUP: pApp->OnMiddleClick(); break;
    default: break;
    }
    return 0;
}

}  // namespace

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: pApp->OnCreate(ToHandle(window)); return 0;
    case WM_SIZE:
        PlaceFindBar(window);
        pApp->OnSize();
        return 0;
    case WM_PAINT:
        pApp->OnPaint(ToHandle(window));
        Painted(window);
        ScreenPainted(window);  // after the paced paint: at most once a frame
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: ScreenFocused(window, message == WM_SETFOCUS); return 0;
    case WM_GETOBJECT: {
        LRESULT answer = 0;
        if (AnswerGetObject(window, wParam, lParam, answer)) return answer;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_KEYDOWN: KeyDown(wParam, lParam); return 0;
    case WM_CHAR:
        // A whole UTF-16 unit: a half of a surrogate pair, like any unit beyond ASCII, makes nothing.
        if (MakesCharacter(static_cast<std::uint32_t>(wParam)))
            pApp->OnChar(AltBit(lParam), static_cast<int>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && AltBit(lParam)) return DefWindowProcW(window, message, wParam, lParam);
        KeyDown(wParam, lParam);
        return 0;
    case WM_INITMENUPOPUP:
        if (!HIWORD(lParam)) OfferMenuItems(reinterpret_cast<HMENU>(wParam));  // the window menu is the system's
        return 0;
    case WM_COMMAND:
        if (lParam == 0) pApp->OnCommand(LOWORD(wParam));  // a menu or an accelerator
        else FindFieldChanged(wParam, lParam);                // a notice of the find field
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP: return Mouse(window, message, wParam, lParam);
    case WM_CTLCOLORSTATIC:
        if (LRESULT brush = FindBarColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return brush;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEWHEEL: pApp->OnWheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_VSCROLL: Scrolled(window, LOWORD(wParam)); return 0;
    case WM_GETMINMAXINFO: KeepMinimumSize(window, reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_DPICHANGED_MESSAGE:
        // The smallest cell first, so that the new size is not held to the old display's minimum.
        pApp->OnDpiChanged();
        MoveToDpi(window, *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_TIMER:
        if (!TakeTimer(window, wParam)) pApp->OnTimer(ToHandle(window), static_cast<int>(wParam));
        return 0;
    // A notice that a closed socket left in the queue must not change the state of the next connection.
    case WM_SOCKET_EVENT:
        if (pApp->IsSessionSocket(static_cast<int>(wParam))) {
            TakeSocketNotice(window, wParam, lParam);
        } else if (LOWORD(lParam) == SN_CONNECT && pApp->IsAttemptSocket(static_cast<int>(wParam))) {
            pApp->OnConnectEvent(static_cast<int>(wParam), HIWORD(lParam));
        }
        return 0;
    case WM_LOOKUP_DONE: pApp->OnLookupDone(); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The window's end, About and Exit are the window's own; everything else goes through the table.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ScreenGone(window);
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == CMD_ABOUT) {
        ShowAboutBox(ToHandle(window));
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == CMD_EXIT) {
        DestroyWindow(window);
        return 0;
    }
    return HandleMessage(window, message, wParam, lParam);
}

}  // namespace winui
