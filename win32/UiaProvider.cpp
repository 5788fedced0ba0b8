// The main window's UI Automation provider (name, control type, the Text pattern on the screen's text),
// its text ranges, the entry points it takes from System32, its notices and the system caret.
#include "win32/UiaProvider.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/ScreenText.h"
#include "base/WideText.h"
#include "base/SystemLibrary.h"

namespace uia {

namespace {

// Each entry point from its System32 DLL; nullptr where Windows lacks it.
template <typename Function>
void Take(const wchar_t* dll, const char* name, Function& function) {
    // The pointer type is deduced from the field passed in, so the declaration in Calls alone
    // decides how the address is cast.
    function = winui::SystemFunction<Function>(dll, name);
}

// Collects the entry points into a zeroed table and hands it out only when it is complete.
Calls Load() {
    Calls c{};
    const wchar_t* const core = L"uiautomationcore.dll";
    const wchar_t* const automation = L"oleaut32.dll";
    Take(core, "UiaReturnRawElementProvider", c.ReturnRawElementProvider);
    Take(core, "UiaHostProviderFromHwnd", c.HostProviderFromHwnd);
    Take(core, "UiaRaiseAutomationEvent", c.RaiseAutomationEvent);
    Take(core, "UiaClientsAreListening", c.ClientsAreListening);
    Take(core, "UiaGetReservedNotSupportedValue", c.GetReservedNotSupportedValue);
    Take(automation, "SysAllocStringLen", c.SysAllocStringLen);
    Take(automation, "SysStringLen", c.SysStringLen);
    Take(automation, "SafeArrayCreateVector", c.SafeArrayCreateVector);
    Take(automation, "SafeArrayPutElement", c.SafeArrayPutElement);
    // A new field in Calls must be added to this test as well as to the lookups above, or
    // Available() could report true with that pointer null.
    const bool all = c.ReturnRawElementProvider && c.HostProviderFromHwnd && c.RaiseAutomationEvent &&
                     c.ClientsAreListening && c.GetReservedNotSupportedValue && c.SysAllocStringLen && c.SysStringLen &&
                     c.SafeArrayCreateVector && c.SafeArrayPutElement;
    // One missing function empties the whole table, so the code that follows never has to cope
    // with a half-present UI Automation.
    return all ? c : Calls{};
}

}  // namespace

const Calls& Api() {
    // A function-local static is initialised once, even when two threads arrive together, so the
    // DLL lookups are not repeated, whether they succeeded or not.
    static const Calls calls = Load();
    return calls;
}

bool Available() { return Api().ReturnRawElementProvider != nullptr; }

}  // namespace uia

namespace winui {

namespace {

// What the window last painted, as text, and what it last told of the host's output.
ScreenNotices notices;
// Bound during static initialisation, so notices has to stay declared before it in this file.
const ScreenText& shown = notices.Shown();

// A range's own interface id, by which the provider knows its own ranges among those a client hands it.
constexpr GUID IID_SCREEN_RANGE = {0x6b1f4a52, 0x3c0e, 0x4d7a, {0x9e, 0x51, 0x2f, 0x8a, 0x71, 0x0c, 0x5d, 0x93}};

// Offsets throughout are ints that index the bytes of this text; Length() itself is a valid
// offset, the place after the last character.
int Length() { return static_cast<int>(shown.text.size()); }

// Turns each byte into one UTF-16 unit of the same value, so an offset in the text is also an
// offset in the string a client receives. The result belongs to the caller and is null when the
// allocation fails.
BSTR Bstr(const std::string& text) {
    std::wstring wide(text.begin(), text.end());
    // Where char is signed, the constructor above sign-extends bytes from 0x80 up: 0xE9 would
    // become 0xFFE9. Going through unsigned char stores 0x00E9 instead.
    for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return uia::Api().SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// The text between units: every character; the start of a line; the start of a run of non-blanks or of
// a line (a word with its trailing blanks); the whole text for format, page and document.
bool IsBoundary(int i, int unit) {
    // Both ends of the text are boundaries for every unit. This also keeps the two lookups below
    // inside the string, since they read i - 1 and i.
    if (i <= 0 || i >= Length()) return true;
    const char before = shown.text[static_cast<std::size_t>(i - 1)];
    const char at = shown.text[static_cast<std::size_t>(i)];
    switch (unit) {
    case uia::UNIT_CHARACTER: return true;
    // In "ab  cd\nef" the word boundaries are 0, 4, 7 and 9: the blanks at 2 and 3 belong to "ab",
    // and the line feed at 6 to "cd". Blanks just before a line feed start no word.
    case uia::UNIT_WORD: return before == '\n' || (before == ' ' && at != ' ' && at != '\n');
    case uia::UNIT_LINE:
    case uia::UNIT_PARAGRAPH: return before == '\n';
    default: return false;
    }
}

// Steps at least one character, so a caller already on a boundary gets the following one. In "ab
// cd\nef" by line, 0 and 2 both give 7, and 7 gives 9. At the end of the text the result stays
// Length().
int NextBoundary(int i, int unit) {
    do ++i;
    while (i < Length() && !IsBoundary(i, unit));
    return std::min(i, Length());
}

// The mirror of NextBoundary: it goes back at least one character and stops at 0. In "ab  cd\nef"
// by line, 9 gives 7 and 7 gives 0.
int PreviousBoundary(int i, int unit) {
    do --i;
    while (i > 0 && !IsBoundary(i, unit));
    return std::max(i, 0);
}

// The start of the unit that holds offset i; at the end of the text, the last unit's.
int UnitStart(int i, int unit) {
    // The end offset is a boundary but holds no character, so the search steps back into the last
    // unit. Text that ends in a line feed therefore gives the start of the line before that feed,
    // not an empty line after it. Empty text gives 0.
    if (i >= Length()) return Length() > 0 ? PreviousBoundary(Length(), unit) : 0;
    return IsBoundary(i, unit) ? i : PreviousBoundary(i, unit);
}

class Provider;

// A half-open span of offsets, start included and end not, into the text last painted. It keeps no
// copy of the characters, so after a new paint the same range reads the new text at its old
// offsets. Each range holds a counted reference to its Provider, which keeps the provider's memory
// alive after the window has gone.
class TextRange final : public uia::ITextRangeProvider {
public:
    TextRange(Provider* owner, int from, int to);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // Answering the private id as well is what lets Own recognise a range of this class behind
        // an interface pointer.
        if (iid == uia::IID_UNKNOWN || iid == uia::IID_TEXT_RANGE_PROVIDER || iid == IID_SCREEN_RANGE) {
            *object = static_cast<uia::ITextRangeProvider*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Clone(uia::ITextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE Compare(uia::ITextRangeProvider* range, BOOL* same) override {
        TextRange* other = Own(range);
        if (!other) return E_INVALIDARG;
        *same = other->start == start && other->end == end;
        return S_OK;
    }
    // The order is the plain difference of the two offsets: endpoint 3 against target 7 gives -4,
    // equal places give 0. Clients need only the sign.
    HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, uia::ITextRangeProvider* target, int targetEndpoint,
                                               int* order) override {
        TextRange* other = Own(target);
        if (!other) return E_INVALIDARG;
        *order = At(endpoint) - other->At(targetEndpoint);
        return S_OK;
    }
    // Only the start decides which unit is taken; the old end is dropped. In "ab  cd\nef" a range
    // from 5 to 9 expanded by word becomes 4 to 7.
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) override {
        Clamp();
        start = UnitStart(start, unit);
        end = NextBoundary(start, unit);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindAttribute(int, VARIANT, BOOL, uia::ITextRangeProvider** found) override {
        *found = nullptr;  // the screen's text is of one format throughout
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase, uia::ITextRangeProvider** found) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(int attributeId, VARIANT* value) override {
        *value = VARIANT{};  // VT_EMPTY
        if (attributeId == uia::IS_READ_ONLY_ATTRIBUTE) {
            V_VT(value) = VT_BOOL;
            V_BOOL(value) = VARIANT_TRUE;  // typing goes to the host, not into this text
            return S_OK;
        }
        V_VT(value) = VT_UNKNOWN;
        // UI Automation's own marker object tells the client that the attribute is not supported,
        // which an empty VARIANT would not say. The VARIANT has to be typed VT_UNKNOWN for it.
        return uia::Api().GetReservedNotSupportedValue(&V_UNKNOWN(value));
    }
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) override;
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(uia::IRawElementProviderSimple** element) override;
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) override {
        Clamp();
        // A negative maxLength means no limit. Clamp has just put start within the text, which
        // substr needs, as it throws for a position past the end.
        const int n = maxLength < 0 ? end - start : std::min(end - start, maxLength);
        *text = Bstr(shown.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n)));
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    // Moves by whole units: a range of text spans the unit it lands on, an empty one stays empty.
    HRESULT STDMETHODCALLTYPE Move(int unit, int count, int* moved) override {
        Clamp();
        const bool empty = start == end;
        // A range with text is first aligned to the start of its unit, and that alignment is not
        // counted in moved. An empty range moves from where it stands.
        int at = empty ? start : UnitStart(start, unit);
        // A range with text stops at the start of the last unit, so that it still has a unit to
        // span, while an empty one may reach the end of the text. In "ab  cd\nef", the range 1 to
        // 3 moved by 5 lines starts at 0, stops at 7 and becomes 7 to 9, with moved 1.
        const int last = empty ? Length() : UnitStart(Length(), unit);
        *moved = 0;
        while (*moved < count && at < last) {
            at = std::min(NextBoundary(at, unit), last);
            ++*moved;
        }
        // For a negative count, moved runs down from 0, so the client gets the signed number of
        // units really moved. At most one of the two loops runs, depending on the sign of count.
        while (*moved > count && at > 0) {
            at = PreviousBoundary(at, unit);
            --*moved;
        }
        start = at;
        end = empty ? at : NextBoundary(at, unit);
        return S_OK;
    }
    // Unlike Move, this neither aligns the endpoint first nor stops at the last unit's start. From
    // offset 2 in "ab  cd\nef", one line forward gives 7 and one back gives 0, each counted as a
    // whole unit.
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count, int* moved) override {
        Clamp();
        int at = At(endpoint);
        *moved = 0;
        for (; *moved < count && at < Length(); ++*moved) at = NextBoundary(at, unit);
        for (; *moved > count && at > 0; --*moved) at = PreviousBoundary(at, unit);
        Place(endpoint, at);
        return S_OK;
    }
    // Takes over the other range's stored offset; Place then pulls this range's opposite endpoint
    // along if the two would cross.
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int endpoint, uia::ITextRangeProvider* target,
                                                  int targetEndpoint) override {
        TextRange* other = Own(target);
        if (!other) return E_INVALIDARG;
        Place(endpoint, other->At(targetEndpoint));
        return S_OK;
    }
    // The selection is the mouse's, as the cursor is the keys'.
    HRESULT STDMETHODCALLTYPE Select() override { return uia::E_INVALID_OPERATION; }
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return uia::E_INVALID_OPERATION; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return uia::E_INVALID_OPERATION; }
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) override { return S_OK; }  // all of it is on the screen
    // A successful answer is an array of length zero, not a null pointer.
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) override {
        *children = uia::Api().SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return *children ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Private, so that a range cannot live on the stack or be deleted directly; its only end is
    // the last Release.
    ~TextRange();

    // A range of this provider's, or null; the reference QueryInterface took is given back at once, as
    // the caller holds one.
    static TextRange* Own(uia::ITextRangeProvider* range) {
        void* own = nullptr;
        if (!range || FAILED(range->QueryInterface(IID_SCREEN_RANGE, &own))) return nullptr;
        range->Release();
        // The void pointer must go back to the interface type QueryInterface stored before it is
        // cast down to the class. Casting straight from void would skip any pointer adjustment the
        // base needs.
        return static_cast<TextRange*>(static_cast<uia::ITextRangeProvider*>(own));
    }
    int At(int endpoint) const { return endpoint == uia::ENDPOINT_START ? start : end; }
    // Keeps start no greater than end by dragging the other endpoint along. With a range 2 to 5,
    // placing the start at 8 gives 8 to 8, and placing the end at 1 gives 1 to 1.
    void Place(int endpoint, int at) {
        if (endpoint == uia::ENDPOINT_START) {
            start = at;
            end = std::max(end, at);
        } else {
            end = at;
            start = std::min(start, at);
        }
    }
    // The text may have changed since the range was made.
    void Clamp() {
        // The start goes first because it is the lower bound for the end, and std::clamp needs its
        // bounds in order. If the text shrinks to 12 characters, 10 to 20 becomes 10 to 12; if it
        // shrinks to 5, it becomes 5 to 5. Methods that index the text must call this before they
        // do.
        start = std::clamp(start, 0, Length());
        end = std::clamp(end, start, Length());
    }

    // Counts the creator's reference, so a new range is handed to a client without a further
    // AddRef.
    LONG refs = 1;
    Provider* owner;
    int start;
    int end;
};

// One object serves as both the window's element and its text pattern. It can outlive the window,
// because clients and ranges hold references; window is then null, and methods that need the
// window answer E_ELEMENT_NOT_AVAILABLE.
class Provider final : public uia::IRawElementProviderSimple, public uia::ITextProvider2 {
public:
    explicit Provider(HWND w) : window(w) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // The class has two IUnknown bases, so one must be chosen and kept: COM compares objects
        // by the pointer returned for IUnknown, which has to be the same each time.
        if (iid == uia::IID_UNKNOWN || iid == uia::IID_RAW_ELEMENT_PROVIDER_SIMPLE) {
            *object = static_cast<uia::IRawElementProviderSimple*>(this);
        } else if (iid == uia::IID_TEXT_PROVIDER || iid == uia::IID_TEXT_PROVIDER2) {
            *object = static_cast<uia::ITextProvider2*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object, and refs with it, may be gone by the
        // return.
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(int* options) override {
        *options = uia::PROVIDER_SERVER_SIDE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(int patternId, IUnknown** provider) override {
        *provider = nullptr;
        if (!window) return uia::E_ELEMENT_NOT_AVAILABLE;
        // Other patterns get success with a null provider, which is how an element says it does
        // not have one. The pointer handed out carries a reference for the client.
        if (patternId == uia::TEXT_PATTERN || patternId == uia::TEXT_PATTERN2) {
            *provider = static_cast<uia::ITextProvider2*>(this);
            AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(int propertyId, VARIANT* value) override {
        *value = VARIANT{};  // VT_EMPTY
        if (!window) return uia::E_ELEMENT_NOT_AVAILABLE;
        switch (propertyId) {
        case uia::NAME_PROPERTY: return Text(value, SCREEN_NAME);
        // Read from the application at the time of the call and not from the painted text. It goes
        // through WideText, since it is already UTF-16 and Bstr would treat it byte by byte.
        case uia::ITEM_STATUS_PROPERTY: return WideText(value, ToUtf16(StatusRowReading(*pApp)));
        case uia::LOCALIZED_CONTROL_TYPE_PROPERTY: return Text(value, "terminal");
        case uia::CONTROL_TYPE_PROPERTY:
            V_VT(value) = VT_I4;
            V_I4(value) = uia::DOCUMENT_CONTROL_TYPE;
            return S_OK;
        case uia::IS_KEYBOARD_FOCUSABLE_PROPERTY:
        case uia::IS_TEXT_PATTERN_AVAILABLE_PROPERTY: return Flag(value, true);
        case uia::HAS_KEYBOARD_FOCUS_PROPERTY: return Flag(value, GetFocus() == window);
        default: return S_OK;  // empty: the window's own provider answers
        }
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(uia::IRawElementProviderSimple** host) override {
        *host = nullptr;
        if (!window) return uia::E_ELEMENT_NOT_AVAILABLE;
        // The system's provider for the plain window, which UI Automation combines with this one
        // to fill in what is left empty here.
        return uia::Api().HostProviderFromHwnd(window, host);
    }

    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) override {
        // Without a selection, the empty range at the caret.
        const bool any = shown.selectionEnd > shown.selectionStart;
        return Ranges(ranges, any ? shown.selectionStart : shown.caret, any ? shown.selectionEnd : shown.caret);
    }
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) override { return Ranges(ranges, 0, Length()); }
    HRESULT STDMETHODCALLTYPE RangeFromChild(uia::IRawElementProviderSimple*, uia::ITextRangeProvider** range) override {
        *range = nullptr;
        return E_INVALIDARG;  // the screen has no children
    }
    HRESULT STDMETHODCALLTYPE RangeFromPoint(uia::Point point, uia::ITextRangeProvider** range) override {
        *range = nullptr;
        const ScreenGeometry& geometry = pApp->Geometry();
        if (!window || !geometry.Measured()) return uia::E_ELEMENT_NOT_AVAILABLE;
        // Client coordinates are whole pixels, so the fractions of the screen point are dropped
        // before the conversion.
        POINT at{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
        ScreenToClient(window, &at);
        // The place before the nearest cell; right of the grid, the end of the row.
        Cell cell = geometry.NearestCell(at.x, at.y);
        // The left edge of column SCR_COLS, one past the last, is the right edge of the grid.
        // NearestCell alone would give a cell there, and the range would land before the row's
        // last character instead of after it.
        if (at.x >= geometry.CellsRect({cell.row, SCR_COLS}).x) cell.col = SCR_COLS;
        const int offset = OffsetOf(shown, cell);
        *range = new TextRange(this, offset, offset);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DocumentRange(uia::ITextRangeProvider** range) override {
        *range = window ? new TextRange(this, 0, Length()) : nullptr;
        return window ? S_OK : uia::E_ELEMENT_NOT_AVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* supported) override {
        *supported = uia::SUPPORTED_SELECTION_SINGLE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RangeFromAnnotation(uia::IRawElementProviderSimple*, uia::ITextRangeProvider** range) override {
        *range = nullptr;
        return E_INVALIDARG;  // nor annotations
    }
    // Reports the caret even when the window lacks the focus; isActive tells the client which case
    // it is.
    HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* isActive, uia::ITextRangeProvider** range) override {
        *range = nullptr;
        if (!window) return uia::E_ELEMENT_NOT_AVAILABLE;
        *isActive = GetFocus() == window;
        *range = new TextRange(this, shown.caret, shown.caret);
        return S_OK;
    }

    HWND window;  // null once the window has gone

private:
    ~Provider() = default;

    static HRESULT Text(VARIANT* value, const char* text) {
        V_VT(value) = VT_BSTR;
        V_BSTR(value) = Bstr(text);
        return V_BSTR(value) ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT WideText(VARIANT* value, const std::wstring& text) {
        V_VT(value) = VT_BSTR;
        V_BSTR(value) = uia::Api().SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return V_BSTR(value) ? S_OK : E_OUTOFMEMORY;
    }
    // VARIANT_TRUE is -1 and not 1, so a C++ bool must not be stored in the VARIANT directly.
    static HRESULT Flag(VARIANT* value, bool on) {
        V_VT(value) = VT_BOOL;
        V_BOOL(value) = on ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Wraps a single range in an array of one element, which the caller then owns.
    HRESULT Ranges(SAFEARRAY** ranges, int from, int to) {
        *ranges = nullptr;
        if (!window) return uia::E_ELEMENT_NOT_AVAILABLE;
        *ranges = uia::Api().SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
        if (!*ranges) return E_OUTOFMEMORY;
        auto* range = new TextRange(this, from, to);
        LONG index = 0;
        // For VT_UNKNOWN the element is passed as the interface pointer itself, not its address,
        // and the array adds a reference of its own.
        const HRESULT result = uia::Api().SafeArrayPutElement(*ranges, &index, static_cast<IUnknown*>(range));
        range->Release();  // the array holds its own reference
        return result;
    }

    // The first reference is the one the global provider pointer keeps until ScreenGone releases
    // it.
    LONG refs = 1;
};

TextRange::TextRange(Provider* o, int from, int to) : owner(o), start(from), end(to) {
    // Taken before any use of the range and given back in the destructor, so owner never dangles.
    // Clamp then fits whatever offsets the caller passed to the current text.
    owner->AddRef();
    Clamp();
}

TextRange::~TextRange() { owner->Release(); }

ULONG STDMETHODCALLTYPE TextRange::Release() {
    const LONG left = InterlockedDecrement(&refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// The copy passes through the constructor and is clamped to the current text, so it can be shorter
// than the stored offsets of a range made before the text shrank.
HRESULT STDMETHODCALLTYPE TextRange::Clone(uia::ITextRangeProvider** range) {
    *range = new TextRange(owner, start, end);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TextRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                              uia::ITextRangeProvider** found) {
    *found = nullptr;
    Clamp();
    // The length comes from the BSTR itself, so a search text with embedded nulls keeps its full
    // length. A null or empty one is refused, as it would match everywhere.
    const UINT n = text ? uia::Api().SysStringLen(text) : 0;
    if (n == 0) return E_INVALIDARG;
    // Folds only the ASCII letters A to Z; accented letters must match exactly even when case is
    // ignored.
    auto fold = [ignoreCase](wchar_t c) { return ignoreCase && c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    // Has no bounds check of its own: the loop below offers only places where the whole search
    // text fits inside the range.
    auto matchesAt = [&](int at) {
        for (UINT i = 0; i < n; ++i)
            if (fold(static_cast<unsigned char>(shown.text[static_cast<std::size_t>(at) + i])) != fold(text[i])) return false;
        return true;
    };
    const int width = static_cast<int>(n);
    // Here k is the distance from the side where the search begins, so the first hit is the
    // nearest to it. For a range 0 to 9 and a width of 2, forward tries 0 up to 7 and backward 7
    // down to 0. Without a match, the call succeeds with a null range.
    for (int k = 0; k + width <= end - start; ++k) {
        const int at = backward ? end - width - k : start + k;
        if (!matchesAt(at)) continue;
        *found = new TextRange(owner, at, at + width);
        break;
    }
    return S_OK;
}

// A rectangle a row of the range, in screen pixels as left, top, width and height.
HRESULT STDMETHODCALLTYPE TextRange::GetBoundingRectangles(SAFEARRAY** rectangles) {
    *rectangles = nullptr;
    if (!owner->window) return uia::E_ELEMENT_NOT_AVAILABLE;
    Clamp();
    const Cell first = CellAt(shown, start);
    const Cell last = CellAt(shown, end);
    std::vector<double> values;
    for (int row = first.row; row <= last.row; ++row) {
        // The first row starts at the range's column and the last ends at it; rows between are
        // taken whole. A range from row 2, column 5 to row 4, column 3 covers row 2 from 5 on, all
        // of row 3, and columns 0 to 2 of row 4.
        const int from = row == first.row ? first.col : 0;
        const int to = row == last.row ? last.col : static_cast<int>(shown.rows[row].size());
        // Rows without characters add no rectangle, except for an empty range, which keeps its
        // single row so that a client can still find the caret's place.
        if (to <= from && start != end) continue;
        const PixelRect cells = pApp->Geometry().CellsRect({row, from}, to - from);
        POINT corner{cells.x, cells.y};
        // Only the corner needs converting, since width and height are the same in client and
        // screen pixels.
        ClientToScreen(owner->window, &corner);
        values.insert(values.end(), {static_cast<double>(corner.x), static_cast<double>(corner.y),
                                     static_cast<double>(cells.width), static_cast<double>(cells.height)});
    }
    *rectangles = uia::Api().SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    if (!*rectangles) return E_OUTOFMEMORY;
    // The values are doubles, so each is passed by address, unlike the interface pointer in
    // Ranges.
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i)
        uia::Api().SafeArrayPutElement(*rectangles, &i, &values[static_cast<std::size_t>(i)]);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TextRange::GetEnclosingElement(uia::IRawElementProviderSimple** element) {
    *element = owner;
    owner->AddRef();
    return S_OK;
}

Provider* provider = nullptr;  // made at the first request, let go when the window goes

// The system caret while the screen has the focus: a cell's size (made again when a zoom changes it),
// on the cursor's cell; never shown.
SIZE caretSize{};

void PlaceCaret(HWND window) {
    const PixelRect cursor = pApp->Geometry().CellsRect(pApp->CursorCell());
    // At least one pixel each way, because CreateCaret takes a zero as a request for the system's
    // default size. It also means that a caretSize of zero never equals a real cell.
    const SIZE cell{std::max(1, cursor.width), std::max(1, cursor.height)};
    if (cell.cx != caretSize.cx || cell.cy != caretSize.cy) {
        // Replaces any caret the window had. A new caret starts hidden, and no ShowCaret follows,
        // yet its position can still be followed by assistive tools.
        CreateCaret(window, nullptr, cell.cx, cell.cy);
        caretSize = cell;
    }
    SetCaretPos(cursor.x, cursor.y);
}

}  // namespace

uia::IRawElementProviderSimple* ScreenProvider(HWND window) {
    if (!uia::Available()) return nullptr;
    // The window matters only when the provider is made; later calls get the same object until
    // ScreenGone drops it.
    if (!provider) provider = new Provider(window);
    // This reference is the caller's, on top of the one the global pointer keeps, and must be
    // released by the caller.
    provider->AddRef();
    return provider;
}

bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
    // On 64-bit Windows the id may arrive with its upper half zero: 0x00000000FFFFFFE7 is not -25
    // as an LPARAM, but its low 32 bits are.
    if (static_cast<LONG>(lParam) != uia::ROOT_OBJECT_ID) return false;
    uia::IRawElementProviderSimple* own = ScreenProvider(window);
    if (!own) return false;
    answer = uia::Api().ReturnRawElementProvider(window, wParam, lParam, own);
    // Gives back the reference from ScreenProvider; UI Automation holds its own for as long as it
    // needs the object.
    own->Release();
    return true;
}

void ScreenPainted(HWND window) {
    // Testing provider first also guards the call, since a provider is made only when the entry
    // points were found.
    const bool listening = provider && uia::Api().ClientsAreListening();
    // Called for every paint, whether or not a client listens, and before the caret and the
    // events, so that clients who react to an event read the new text.
    const ScreenNotices::Notice notice = notices.Painted(*pApp, listening);
    if (GetFocus() == window) PlaceCaret(window);
    // The events rest on Painted reporting nothing while listening is false, as the provider and
    // the entry points may be null then.
    if (!notice.output.Empty()) uia::Api().RaiseAutomationEvent(provider, uia::TEXT_CHANGED_EVENT);
    if (notice.caretMoved || notice.selectionMoved)
        uia::Api().RaiseAutomationEvent(provider, uia::TEXT_SELECTION_CHANGED_EVENT);
}

void ScreenFocused(HWND window, bool focused) {
    // Forgets the old size, so that PlaceCaret creates a caret on gaining the focus even if the
    // cell has not changed since the last time.
    caretSize = {};
    if (focused) PlaceCaret(window);
    else DestroyCaret();
}

void ScreenGone(HWND window) {
    if (!provider) return;
    // Cleared before anything is released, because clients may keep the provider and its ranges;
    // their later calls then find no window and do not use a dead handle.
    provider->window = nullptr;
    // A null provider with zero parameters tells UI Automation to drop what it keeps for this
    // window.
    uia::Api().ReturnRawElementProvider(window, 0, 0, nullptr);
    provider->Release();
    provider = nullptr;
}

}  // namespace winui
