// Start-up of the Windows program: the window class, the main window sized to hold the terminal, the
// message loop and the arguments of the command line.
#include "win32/Win32.h"

#include <algorithm>

#include "resources/resource.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

namespace winui {

HINSTANCE hInst = nullptr;
wchar_t className[NAME_CHARS];
wchar_t windowTitleText[NAME_CHARS];

namespace {

constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW;
constexpr int POINTS_PER_INCH = 72;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::string ToAnsi(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
    ansi.resize(static_cast<std::size_t>(size) - 1);
    return ansi;
}

// The client area the first paint will fill: the frame around 24 rows of 80 cells, then the status
// row, with a margin's width to spare on the right and below; measured the way the paint measures.
SIZE TerminalClientSize() {
    HDC screen = GetDC(nullptr);
    int heightPx = MulDiv(theApp.settings.fontSize, GetDeviceCaps(screen, LOGPIXELSY), POINTS_PER_INCH);
    HFONT font = MakeFixedFont(heightPx, theApp.settings.fontFace);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    const std::string ws(SCR_COLS, 'W');
    SIZE text{};
    GetTextExtentPoint32A(screen, ws.data(), SCR_COLS, &text);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    int lineHeight = static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading);
    int left = 2 * static_cast<int>(metrics.tmAveCharWidth) / 3;
    int top = lineHeight / 2;
    int frameRight = static_cast<int>(text.cx) + 2 * left;
    int frameBottom = SCR_ROWS * lineHeight + 2 * top;
    return {frameRight + 1 + left, frameBottom + 1 + top + lineHeight + top};
}

// The whole window around that client area, with its frame, caption and menu, kept within the screen.
SIZE MainWindowSize() {
    SIZE client = TerminalClientSize();
    RECT window{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&window, WINDOW_STYLE, TRUE, 0);
    RECT workArea{0, 0, window.right - window.left, window.bottom - window.top};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    return {std::min(window.right - window.left, workArea.right - workArea.left),
            std::min(window.bottom - window.top, workArea.bottom - workArea.top)};
}

}  // namespace

void PrepareMainClass(HINSTANCE instance) {
    lstrcpynW(className, L"pelorin-class", NAME_CHARS);
    LoadStringW(instance, IDS_TITLE, windowTitleText, NAME_CHARS);
    RegisterMainClass(instance);
}

void RegisterMainClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PELORIN));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEW(IDR_MAINMENU);
    wc.lpszClassName = className;
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PELORIN_SMALL), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_DEFAULTCOLOR));
    RegisterClassExW(&wc);
}

// The window's creation runs OnCreate, before hMainWnd is set.
int CreateMainWindow(HINSTANCE instance, int showState) {
    hInst = instance;
    SIZE size = MainWindowSize();
    HWND window = CreateWindowExW(0, className, windowTitleText, WINDOW_STYLE, CW_USEDEFAULT, 0, size.cx,
                                  size.cy, nullptr, nullptr, instance, nullptr);
    hMainWnd = ToHandle(window);
    if (!window) return 0;
    ShowWindow(window, showState);
    UpdateWindow(window);
    return 1;
}

// A failed fetch is handled like a message; only the quit message ends the loop.
int RunMessageLoop(HACCEL accelerators) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) != 0) {
        if (TranslateAcceleratorW(message.hwnd, accelerators, &message)) continue;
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
    return ToAnsi(p);
}

}  // namespace winui
