// The few UI Automation interfaces, ids and entry points the screen's provider uses, declared from their
// documented definitions (MinGW-w64's own headers for them do not compile as C++ and lack the text
// interfaces; there is no import library, so the entry points are looked up at run time).
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

namespace uia {

// UiaRootObjectId: the object id of WM_GETOBJECT that asks for a window's UI Automation provider.
constexpr LPARAM ROOT_OBJECT_ID = -25;

// ProviderOptions
constexpr int PROVIDER_SERVER_SIDE = 0x1;

// Pattern, property, control type, event and text attribute ids.
constexpr int TEXT_PATTERN = 10014;
constexpr int TEXT_PATTERN2 = 10024;
constexpr int CONTROL_TYPE_PROPERTY = 30003;
constexpr int LOCALIZED_CONTROL_TYPE_PROPERTY = 30004;
constexpr int NAME_PROPERTY = 30005;
constexpr int HAS_KEYBOARD_FOCUS_PROPERTY = 30008;
constexpr int IS_KEYBOARD_FOCUSABLE_PROPERTY = 30009;
constexpr int ITEM_STATUS_PROPERTY = 30026;
constexpr int IS_TEXT_PATTERN_AVAILABLE_PROPERTY = 30040;
constexpr int DOCUMENT_CONTROL_TYPE = 50030;
constexpr int TEXT_SELECTION_CHANGED_EVENT = 20014;
constexpr int TEXT_CHANGED_EVENT = 20015;
// The one text attribute that a range answers with a value; TextRange::GetAttributeValue gives the
// reserved not-supported object for other ids.
constexpr int IS_READ_ONLY_ATTRIBUTE = 40015;

// UIA_E_ELEMENTNOTAVAILABLE and UIA_E_INVALIDOPERATION.
constexpr HRESULT E_ELEMENT_NOT_AVAILABLE = static_cast<HRESULT>(0x80040201);
// The literal does not fit a positive signed 32-bit HRESULT, so the cast wraps it to a negative
// value, and FAILED tests for exactly that sign.
constexpr HRESULT E_INVALID_OPERATION = static_cast<HRESULT>(0x80131509);

// TextUnit, TextPatternRangeEndpoint, SupportedTextSelection.
enum TextUnit { UNIT_CHARACTER, UNIT_FORMAT, UNIT_WORD, UNIT_LINE, UNIT_PARAGRAPH, UNIT_PAGE, UNIT_DOCUMENT };
// Clients pass these as plain ints, so the order of the names fixes the numbers. TextRange takes
// any value other than ENDPOINT_START as the end.
enum Endpoint { ENDPOINT_START, ENDPOINT_END };
constexpr int SUPPORTED_SELECTION_SINGLE = 1;

// Passed by value across the COM boundary in RangeFromPoint, so the two doubles and their order
// are part of the binary interface. The coordinates are of the screen, not of the window.
struct Point {
    double x;
    double y;
};

// QueryInterface compares these ids by value, so one wrong digit makes an interface silently
// unavailable instead of failing to compile.
constexpr GUID IID_UNKNOWN = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_RAW_ELEMENT_PROVIDER_SIMPLE = {
    0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
constexpr GUID IID_TEXT_PROVIDER = {0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
constexpr GUID IID_TEXT_PROVIDER2 = {0x0dc5e6ed, 0x3e16, 0x4bf1, {0x8f, 0x9a, 0xa9, 0x79, 0x87, 0x8b, 0xc1, 0x95}};
constexpr GUID IID_TEXT_RANGE_PROVIDER = {
    0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};

// Clients call through the vtable, so the order of the methods, their signatures and the calling
// convention are the contract in this and the following interfaces. A method moved, added in the
// middle or left out makes clients call the wrong slot, and the compiler cannot notice.
struct IRawElementProviderSimple : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_ProviderOptions(int* options) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPatternProvider(int patternId, IUnknown** provider) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyValue(int propertyId, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) = 0;
};

struct ITextRangeProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* same) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, ITextRangeProvider* target, int targetEndpoint,
                                                       int* order) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(int attributeId, VARIANT value, BOOL backward,
                                                    ITextRangeProvider** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               ITextRangeProvider** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(int attributeId, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(int unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int endpoint, ITextRangeProvider* target,
                                                          int targetEndpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) = 0;
};

struct ITextProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child, ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(Point point, ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* supported) = 0;
};

// Derives from ITextProvider so that its vtable starts with that interface's methods. One pointer
// can therefore answer both interface ids and both text pattern ids, as Provider does.
struct ITextProvider2 : ITextProvider {
    virtual HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple* annotation,
                                                          ITextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* isActive, ITextRangeProvider** range) = 0;
};

// The entry points of uiautomationcore.dll and OLEAUT32.DLL, from System32; all null when either is
// missing (a system without UI Automation).
struct Calls {
    // Each pointer is filled by name at run time, and nothing compares its declared signature with
    // the DLL's function. WINAPI matters on 32-bit x86, where a wrong calling convention corrupts
    // the stack.
    LRESULT(WINAPI* ReturnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
    HRESULT(WINAPI* HostProviderFromHwnd)(HWND, IRawElementProviderSimple**);
    HRESULT(WINAPI* RaiseAutomationEvent)(IRawElementProviderSimple*, int);
    BOOL(WINAPI* ClientsAreListening)();
    HRESULT(WINAPI* GetReservedNotSupportedValue)(IUnknown**);
    BSTR(WINAPI* SysAllocStringLen)(const OLECHAR*, UINT);
    UINT(WINAPI* SysStringLen)(BSTR);
    SAFEARRAY*(WINAPI* SafeArrayCreateVector)(VARTYPE, LONG, ULONG);
    // What the void pointer means depends on the array's type: for VT_UNKNOWN it is the interface
    // pointer itself, for VT_R8 the address of the double. Both forms are used in the provider.
    HRESULT(WINAPI* SafeArrayPutElement)(SAFEARRAY*, LONG*, void*);
};
// The reference stays valid for the life of the program. Its pointers may all be null, so a caller
// needs Available() to be true, or a provider to exist, before calling through it.
const Calls& Api();  // loaded at the first call
// Testing a single pointer is enough for the whole table, because Load fills either every entry or
// none.
bool Available();

}  // namespace uia
