// The Windows screen to assistive technology: the UI Automation provider's name, control type and item
// status (the status row) as a client reads them, its Text pattern on the screen's text (the document,
// the caret, the selection and moves by units), and the system caret on the cursor's cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinSession.h"
#include "win32/UiaProvider.h"

namespace {

// Drives the main window through a loopback session and checks what a UI Automation client and the
// Win32 caret see of its screen. The fixture sends three lines ending in a prompt and waits for
// them to land on rows 21 to 23, the positions the tests count on. Tests then act through window
// messages, repaint, and read text ranges back as plain strings. Ranges, strings and arrays
// obtained from the provider belong to the caller, so whatever fetches one also frees it.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// Takes ownership of the BSTR and frees it, so the caller must not use it again. The length comes
// from SysStringLen, which keeps embedded nulls; a null BSTR gives an empty string.
std::wstring Take(BSTR text) {
    std::wstring s(text ? text : L"", text ? SysStringLen(text) : 0);
    SysFreeString(text);
    return s;
}

// A maximum length of -1 asks for the whole text of the range. The range stays the caller's to
// release.
std::wstring TextOf(uia::ITextRangeProvider* range) {
    BSTR text = nullptr;
    EXPECT_EQ(range->GetText(-1, &text), S_OK);
    return Take(text);
}

// Starts with one empty line, so back() is valid even for empty text. A break at the very end
// would add an empty last line: "a\n" gives "a" and "".
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

class WinScreenReader : public WinSession {
protected:
    void SetUp() override {
        WinSession::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the code below would go on with no connection.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SendAllBytes(peer, "Welcome\r\nline two alpha\r\n> "));
        provider = winui::ScreenProvider(window);
        ASSERT_NE(provider, nullptr);
        IUnknown* pattern = nullptr;
        ASSERT_EQ(provider->GetPatternProvider(uia::TEXT_PATTERN, &pattern), S_OK);
        ASSERT_NE(pattern, nullptr);
        // QueryInterface gives text a reference of its own, which is why pattern can be released
        // right after.
        ASSERT_EQ(pattern->QueryInterface(uia::IID_TEXT_PROVIDER2, reinterpret_cast<void**>(&text)), S_OK);
        pattern->Release();
        // The bytes reach the screen only while messages are handled. The prompt is sent last, so
        // once it fills the last row the two lines before it are there too.
        ASSERT_TRUE(PumpUntil([this] { return Document().back() == L"> "; }));
    }
    // Runs after a failed SetUp as well, hence the null checks.
    void TearDown() override {
        if (text) text->Release();
        if (provider) provider->Release();
        WinSession::TearDown();
    }

    std::vector<std::wstring> Document() {
        uia::ITextRangeProvider* range = nullptr;
        EXPECT_EQ(text->get_DocumentRange(&range), S_OK);
        const std::wstring all = TextOf(range);
        range->Release();
        return Lines(all);
    }
    // The text of the caret's range widened to a unit.
    std::wstring AtCaret(int unit) {
        BOOL active = FALSE;
        uia::ITextRangeProvider* caret = nullptr;
        EXPECT_EQ(text->GetCaretRange(&active, &caret), S_OK);
        caret->ExpandToEnclosingUnit(unit);
        const std::wstring s = TextOf(caret);
        caret->Release();
        return s;
    }
    std::wstring Selected() {
        SAFEARRAY* ranges = nullptr;
        EXPECT_EQ(text->GetSelection(&ranges), S_OK);
        EXPECT_EQ(ranges->rgsabound[0].cElements, 1u);
        LONG first = 0;
        IUnknown* range = nullptr;
        SafeArrayGetElement(ranges, &first, &range);
        SafeArrayDestroy(ranges);
        const std::wstring s = TextOf(static_cast<uia::ITextRangeProvider*>(range));
        range->Release();
        return s;
    }
    void Drag(int row, int col0, int col1) {
        auto x = [](int col) {
            return pApp->geometry.leftMarginPx + col * pApp->geometry.charWidth + pApp->geometry.charWidth / 2;
        };
        const int y = pApp->geometry.topMargin + row * pApp->geometry.lineHeight + pApp->geometry.lineHeight / 2;
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(x(col0), y));
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, Point(x(col1), y));
        SendMessageW(window, WM_LBUTTONUP, 0, Point(x(col1), y));
    }
    void Painted() {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }

    uia::IRawElementProviderSimple* provider = nullptr;
    uia::ITextProvider2* text = nullptr;
};

// A client of UI Automation finds the window's provider through WM_GETOBJECT and reads its properties.
TEST_F(WinScreenReader, AClientReadsTheNameControlTypeAndStatus) {
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    ASSERT_NE(core, nullptr);
    using NodeFromHandle = HRESULT(WINAPI*)(HWND, void**);
    using GetPropertyValue = HRESULT(WINAPI*)(void*, int, VARIANT*);
    using NodeRelease = BOOL(WINAPI*)(void*);
    auto fromHandle = reinterpret_cast<NodeFromHandle>(reinterpret_cast<void (*)()>(GetProcAddress(core, "UiaNodeFromHandle")));
    auto property = reinterpret_cast<GetPropertyValue>(reinterpret_cast<void (*)()>(GetProcAddress(core, "UiaGetPropertyValue")));
    auto release = reinterpret_cast<NodeRelease>(reinterpret_cast<void (*)()>(GetProcAddress(core, "UiaNodeRelease")));
    ASSERT_TRUE(fromHandle && property && release);
    void* node = nullptr;
    ASSERT_EQ(fromHandle(window, &node), S_OK);
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(property(node, uia::NAME_PROPERTY, &value), S_OK);
    ASSERT_EQ(V_VT(&value), VT_BSTR);
    EXPECT_EQ(std::wstring(V_BSTR(&value)), L"Screen");
    VariantClear(&value);
    ASSERT_EQ(property(node, uia::CONTROL_TYPE_PROPERTY, &value), S_OK);
    ASSERT_EQ(V_VT(&value), VT_I4);
    EXPECT_EQ(V_I4(&value), uia::DOCUMENT_CONTROL_TYPE);
    VariantClear(&value);
    // The status row as its item status, its message whole however short the row made it.
    const std::string message(100, 'm');
    pApp->ShowPassingMessage(message);
    pApp->editor.fg_insert = 1;
    ASSERT_EQ(property(node, uia::ITEM_STATUS_PROPERTY, &value), S_OK);
    ASSERT_EQ(V_VT(&value), VT_BSTR);
    EXPECT_EQ(std::wstring(V_BSTR(&value)), std::wstring(message.begin(), message.end()) + L"  Insert");
    VariantClear(&value);
    pApp->editor.fg_insert = 0;
    release(node);
}

// The document is the 24 rows; the caret and the selection follow the cursor and the mouse.
TEST_F(WinScreenReader, TheTextPatternReadsTheScreen) {
    const std::vector<std::wstring> rows = Document();
    // Rows are separated by breaks with none after the last, so 24 rows hold 23 breaks; one more
    // would give 25 lines here.
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[21], L"Welcome");
    EXPECT_EQ(rows[22], L"line two alpha");
    struct Case {
        const char* what;
        std::function<void()> act;
        std::wstring line, word, selected;  // at the caret (a line with its end); the selection, or the caret's empty range
    };
    // The cases build on each other in one window: the drag starts with the cursor already moved
    // up to row 22. It covers columns 5 to 7, both ends included, which is "two", while the word
    // at the caret stays "line ": selecting does not move the caret.
    const Case cases[] = {
        {"the prompt", [] {}, L"> ", L"> ", L""},
        {"Up: the cursor on the line above", [this] { SendMessageW(window, WM_KEYDOWN, VK_UP, 0); },
         L"line two alpha\n", L"line ", L""},
        {"a drag: the selection", [this] { Drag(22, 5, 7); }, L"line two alpha\n", L"line ", L"two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        Painted();
        EXPECT_EQ(AtCaret(uia::UNIT_LINE), c.line);
        EXPECT_EQ(AtCaret(uia::UNIT_WORD), c.word);
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(WinScreenReader, RangesMoveFindAndMeasure) {
    uia::ITextRangeProvider* range = nullptr;
    ASSERT_EQ(text->get_DocumentRange(&range), S_OK);
    int moved = 0;
    ASSERT_EQ(range->Move(uia::UNIT_LINE, 30, &moved), S_OK);
    EXPECT_EQ(moved, 23);  // to the last row, whole
    EXPECT_EQ(TextOf(range), L"> ");
    ASSERT_EQ(range->Move(uia::UNIT_LINE, -1, &moved), S_OK);
    EXPECT_EQ(moved, -1);
    EXPECT_EQ(TextOf(range), L"line two alpha\n");
    ASSERT_EQ(range->MoveEndpointByUnit(uia::ENDPOINT_END, uia::UNIT_CHARACTER, -6, &moved), S_OK);
    EXPECT_EQ(TextOf(range), L"line two ");

    uia::ITextRangeProvider* found = nullptr;
    BSTR alpha = SysAllocString(L"ALPHA");
    uia::ITextRangeProvider* document = nullptr;
    ASSERT_EQ(text->get_DocumentRange(&document), S_OK);
    ASSERT_EQ(document->FindText(alpha, FALSE, TRUE, &found), S_OK);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(TextOf(found), L"alpha");
    uia::ITextRangeProvider* none = nullptr;
    ASSERT_EQ(document->FindText(alpha, FALSE, FALSE, &none), S_OK);
    EXPECT_EQ(none, nullptr);  // the case counts unless ignored
    SysFreeString(alpha);

    // One rectangle for the found word, on its cells, in screen pixels.
    SAFEARRAY* rectangles = nullptr;
    ASSERT_EQ(found->GetBoundingRectangles(&rectangles), S_OK);
    ASSERT_EQ(rectangles->rgsabound[0].cElements, 4u);
    const double* r = static_cast<const double*>(rectangles->pvData);
    POINT cell{pApp->geometry.leftMarginPx + 9 * pApp->geometry.charWidth,
               pApp->geometry.topMargin + 22 * pApp->geometry.lineHeight};
    ClientToScreen(window, &cell);
    EXPECT_EQ(r[0], cell.x);
    EXPECT_EQ(r[1], cell.y);
    EXPECT_EQ(r[2], 5 * pApp->geometry.charWidth);
    EXPECT_EQ(r[3], pApp->geometry.lineHeight);
    SafeArrayDestroy(rectangles);
    int order = 0;
    ASSERT_EQ(found->CompareEndpoints(uia::ENDPOINT_START, range, uia::ENDPOINT_END, &order), S_OK);
    EXPECT_EQ(order, 0);  // "alpha" begins where "line two " ends
    for (uia::ITextRangeProvider* own : {range, found, document}) own->Release();
}

// The thread's caret is made with the focus, on the cursor's cell, and goes to the find field with it.
TEST_F(WinScreenReader, TheSystemCaretIsOnTheCursor) {
    SetFocus(nullptr);
    SetFocus(window);
    Painted();
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, pApp->geometry.leftMarginPx + 2 * pApp->geometry.charWidth);
    EXPECT_EQ(caret.y, pApp->geometry.topMargin + 23 * pApp->geometry.lineHeight);
    SendMessageW(window, WM_KEYDOWN, VK_UP, 0);
    Painted();
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.y, pApp->geometry.topMargin + 22 * pApp->geometry.lineHeight);
}

}  // namespace
