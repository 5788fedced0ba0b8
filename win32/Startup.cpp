// Start-up of the Windows program: the window class, the main window, the message loop and the
// arguments of the command line.
#include "win32/Win32.h"

#include "resources/resource.h"
#include "base/WideText.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

namespace winui {

HINSTANCE hInst = nullptr;
wchar_t className[NAME_CHARS];
wchar_t windowTitleText[NAME_CHARS];

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

void PrepareMainClass(HINSTANCE instance) {
    lstrcpynW(className, L"pelorin-class", NAME_CHARS);
    LoadStringW(instance, IDS_TITLE, windowTitleText, NAME_CHARS);
    RegisterMainClass(instance);
}

void RegisterMainClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PELORIN));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PELORIN_SMALL), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_DEFAULTCOLOR));
    RegisterClassExW(&wc);
}

// The window's creation runs OnCreate, which sizes it to hold the terminal, before hMainWnd is set.
int CreateMainWindow(HINSTANCE instance, int showState) {
    hInst = instance;
    HWND window = CreateWindowExW(0, className, windowTitleText, WINDOW_STYLE, CW_USEDEFAULT, 0, CW_USEDEFAULT,
                                  0, nullptr, BuildMainMenu(), instance, nullptr);
    hMainWnd = ToHandle(window);
    if (!window) return 0;
    ShowWindow(window, showState);
    UpdateWindow(window);
    return 1;
}

// A failed fetch is handled like a message; only the quit message ends the loop.
int RunMessageLoop(HACCEL accelerators) {
    MSG message{};
    for (;;) {
        // The host's data that waits is read when nothing else does, not even a timer.
        if (ReadsWait() && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            ResumeReads();
            continue;
        }
        if (GetMessageW(&message, nullptr, 0, 0) == 0) break;
        // The find field's keys are its own: Home, End and the rest edit its text there.
        if (message.hwnd != FindField() && TranslateAcceleratorW(message.hwnd, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

// The program's name ends at its closing quote when it starts with one, else at the first blank.
std::string CommandArguments(const wchar_t* commandLine) {
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        do ++p;
        while (*p && *p != L'"');
        if (*p) ++p;
    } else {
        while (*p && !IsBlank(*p)) ++p;
    }
    while (IsBlank(*p)) ++p;
    return ToUtf8(p);
}

}  // namespace winui
