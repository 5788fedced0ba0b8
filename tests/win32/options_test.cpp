// The options dialog from template 133: its groups, each field after its label with the table's texts,
// the Tab order, every text whole at 96 and 144 DPI, the fixed-pitch faces, the CA file's Open dialog,
// and Edit > Options... that keeps it open for a field it cannot take, then applies and saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/Options.h"
#include "shell/PelorinApp.h"
#include "tests/support/WholeFile.h"
#include "tests/win32/WinHome.h"

namespace {

int ControlOf(int field) { return IDC_OPTION_FIRST + field; }

std::string TextA(HWND control) {
    char text[1024] = "";
    GetWindowTextA(control, text, sizeof text);
    return text;
}

// The unit beside a number, with its note.
std::string UnitText(const OptionRow& row) {
    std::string text = row.unit;
    if (*row.note) text += (text.empty() ? "" : ", ") + std::string(row.note);
    return text;
}

plat::OptionProblem TakeAll(const plat::OptionTexts&) { return {}; }

// Runs the dialog owned by the window, opened with the defaults, and lets act answer it.
int RunDialog(HWND owner, plat::OptionTexts& fields, const std::function<void(HWND)>& act,
              const plat::OptionsCheck& check = TakeAll) {
    int result = -1;
    EXPECT_TRUE(WithModal([&] { result = plat::RunOptionsDialog(winui::ToHandle(owner), fields, check); }, act));
    return result;
}

class WinOptionsDialog : public ::testing::Test {
protected:
    void SetUp() override { window = home.Start(); }

    WinHome home;
    HWND window = nullptr;
    plat::OptionTexts fields = OptionsInForce(AppSettings());
};

// The groups in order, each field's control in its group after its label (a check box with its own
// text), the unit after a number, the texts those of the options' table; the focus starts on the face
// and Tab follows the fields, the chooser after the CA file, then OK and Cancel.
TEST_F(WinOptionsDialog, TemplateFieldsLabelsAndTabOrder) {
    const int result = RunDialog(window, fields, [&](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), L"pelorin - options");
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
        std::vector<std::string> groups;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX && ClassOf(child) == L"Button")
                groups.push_back(TextA(child));
        ASSERT_EQ(groups.size(), static_cast<std::size_t>(GROUP_COUNT));
        for (int g = 0; g < GROUP_COUNT; ++g) EXPECT_EQ(groups[static_cast<std::size_t>(g)], OPTION_GROUP_TITLES[g]);

        for (const OptionRow& row : OptionRows()) {
            SCOPED_TRACE(row.key);
            HWND control = GetDlgItem(dialog, ControlOf(row.field));
            ASSERT_NE(control, nullptr);
            const std::wstring cls = ClassOf(control);
            if (row.kind == OptionKind::Check) {
                EXPECT_EQ(cls, L"Button");
                EXPECT_EQ(TextA(control), row.label);
            } else {
                EXPECT_EQ(cls, row.kind == OptionKind::Face || row.kind == OptionKind::Choice ? L"ComboBox" : L"Edit");
                EXPECT_EQ(TextA(GetWindow(control, GW_HWNDPREV)), row.label);
            }
            if (row.kind == OptionKind::Number) {
                EXPECT_EQ(TextA(GetWindow(control, GW_HWNDNEXT)), UnitText(row));
                EXPECT_NE(GetWindowLongW(control, GWL_STYLE) & ES_NUMBER, 0);
            }
        }
        EXPECT_EQ(TextA(GetDlgItem(dialog, IDC_OPTION_BROWSE)), OPTIONS_BROWSE_TEXT);
        EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDOK);

        std::vector<HWND> order;
        for (int f = 0; f < plat::OPTION_COUNT; ++f) {
            order.push_back(GetDlgItem(dialog, ControlOf(f)));
            if (f == plat::OPTION_CA_FILE) order.push_back(GetDlgItem(dialog, IDC_OPTION_BROWSE));
        }
        order.push_back(GetDlgItem(dialog, IDOK));
        order.push_back(GetDlgItem(dialog, IDCANCEL));
        order.push_back(order.front());
        EXPECT_EQ(GetFocus(), order.front());
        for (std::size_t i = 1; i < order.size(); ++i)
            EXPECT_EQ(GetNextDlgTabItem(dialog, order[i - 1], FALSE), order[i]) << "tab " << i;
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(result, 2);
}

// Every label, unit, check box and button shows its whole text at 96 DPI and at 144, the dialog's font
// and units made at that DPI (a check box's text after its box); every control stands inside the
// dialog, and the numbers' fields take five digits.
TEST_F(WinOptionsDialog, EveryTextFitsAt96And144Dpi) {
    RunDialog(window, fields, [&](HWND dialog) {
        RECT client;
        GetClientRect(dialog, &client);
        RECT unitsNow{4, 8, 0, 0};
        MapDialogRect(dialog, &unitsNow);
        for (int dpi : {96, 144}) {
            SCOPED_TRACE(dpi);
            const DialogFont at = DialogFontAt(dialog, dpi);
            HDC dc = GetDC(dialog);
            HGDIOBJ old = SelectObject(dc, at.font);
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                RECT r;
                GetWindowRect(child, &r);
                MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << TextA(child);
                // The control's width in dialog units, then in pixels at this DPI.
                const int widthPx = MulDiv(MulDiv(r.right - r.left, 4, unitsNow.left), at.unitX, 4);
                const std::wstring cls = ClassOf(child);
                const LONG style = GetWindowLongW(child, GWL_STYLE);
                int needed = 0;
                std::wstring text = WindowText(child);
                std::erase(text, L'&');
                SIZE size{};
                GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
                if (cls == L"Static") needed = size.cx;
                if (cls == L"Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
                    needed = size.cx + MulDiv(16, dpi, 96);  // the box and the gap before the text
                if (cls == L"Button" && (style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) needed = size.cx + MulDiv(8, dpi, 96);
                if (cls == L"Edit" && (style & ES_NUMBER)) {
                    GetTextExtentPoint32W(dc, L"00000", 5, &size);
                    needed = size.cx + MulDiv(6, dpi, 96);
                }
                EXPECT_LE(needed, widthPx) << TextA(child) << " (" << GetDlgCtrlID(child) << ")";
            }
            SelectObject(dc, old);
            ReleaseDC(dialog, dc);
            DeleteObject(at.font);
        }
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
}

// The faces offered are fixed-pitch ones, with the face in force chosen even where the system lacks
// it; the choices are the words the file takes; the fields read back as they were given.
TEST_F(WinOptionsDialog, FixedPitchFacesAndTheChoicesWords) {
    fields[plat::OPTION_FONT_FACE] = "No Such Face";
    fields[plat::OPTION_PASTE_MODE] = "delay";
    const plat::OptionTexts given = fields;
    const int result = RunDialog(window, fields, [&](HWND dialog) {
        HWND faces = GetDlgItem(dialog, IDC_OPTION_FONT_FACE);
        EXPECT_EQ(TextA(faces), "No Such Face");
        const int count = static_cast<int>(SendMessageW(faces, CB_GETCOUNT, 0, 0));
        EXPECT_GT(count, 1);
        HDC dc = GetDC(dialog);
        for (int i = 0; i < count; ++i) {
            wchar_t face[LF_FACESIZE + 1] = L"";
            SendMessageW(faces, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(face));
            if (std::wstring(face) == L"No Such Face") continue;
            LOGFONTW wanted{};
            wanted.lfHeight = -16;
            lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
            HFONT font = CreateFontIndirectW(&wanted);
            HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            DeleteObject(font);
            EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "proportional: " << i;  // the bit is set for variable pitch
        }
        ReleaseDC(dialog, dc);
        HWND mode = GetDlgItem(dialog, IDC_OPTION_PASTE_MODE);
        EXPECT_EQ(SendMessageW(mode, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(TextA(mode), "delay");
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields, given);
}

// Brow&se... opens the common Open dialog, whose file fills the CA file field; Cancel there leaves it.
TEST_F(WinOptionsDialog, TheCaFileIsChosenInTheOpenDialog) {
    const std::string path = (std::filesystem::path(home.dir) / "authorities.pem").string();
    ASSERT_TRUE(WriteWholeFile(path, "-----BEGIN CERTIFICATE-----\n"));
    const int result = RunDialog(window, fields, [&](HWND dialog) {
        EXPECT_TRUE(WithModal([&] { SendMessageW(GetDlgItem(dialog, IDC_OPTION_BROWSE), BM_CLICK, 0, 0); },
                              [&](HWND open) {
                                  EXPECT_EQ(WindowText(open), L"pelorin - trusted authorities");
                                  HWND name = FileNameField(open);
                                  ASSERT_NE(name, nullptr);
                                  SetWindowTextA(name, path.c_str());
                                  PostMessageW(open, WM_COMMAND, IDOK, 0);
                              }));
        EXPECT_EQ(TextA(GetDlgItem(dialog, IDC_OPTION_CA_FILE)), path);
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields[plat::OPTION_CA_FILE], path);
}

// Edit > Options... opens with the values in force. A connect timeout of 0 keeps it open with the box's
// sentence and the field selected; a good one closes it, in force at once and saved as the only key
// written. Escape then changes nothing. (The connect timeout, as no other test that may read the shared
// settings folder meanwhile depends on it.)
TEST(WinOptionsCommand, ARefusedFieldStaysSelectedThenOkAppliesAndSaves) {
    SettingsGuard settings;
    WinHome home;
    HWND window = home.Start();
    auto options = [&] { SendMessageW(window, WM_COMMAND, CMD_OPTIONS, 0); };
    std::wstring said, title;
    bool openAfter = false, selected = false;
    EXPECT_TRUE(WithModal(options, [&](HWND dialog) {
        EXPECT_EQ(TextA(GetDlgItem(dialog, IDC_OPTION_CONNECT_TIMEOUT)), "10");
        EXPECT_EQ(TextA(GetDlgItem(dialog, IDC_OPTION_PASTE_WAIT)), "1500");
        SetDlgItemTextA(dialog, IDC_OPTION_CONNECT_TIMEOUT, "0");
        EXPECT_TRUE(WithModal([&] { SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); },
                              [&](HWND box) {
                                  said = BoxText(box);
                                  title = WindowText(box);
                                  PostMessageW(box, WM_COMMAND, IDOK, 0);
                              }));
        openAfter = IsWindow(dialog) && IsWindowVisible(dialog);
        HWND field = GetDlgItem(dialog, IDC_OPTION_CONNECT_TIMEOUT);
        DWORD from = 0, to = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        selected = GetFocus() == field && from == 0 && to == 1;
        SetDlgItemTextA(dialog, IDC_OPTION_CONNECT_TIMEOUT, "30");
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }));
    EXPECT_EQ(said, L"Connect timeout must be a number from 1 to 3600 seconds");
    EXPECT_EQ(title, L"pelorin - options");
    EXPECT_TRUE(openAfter);
    EXPECT_TRUE(selected);
    EXPECT_EQ(pApp->settings.connectTimeout, 30);
    EXPECT_EQ(settings.Text(), "[Options]\r\nConnectTimeout=30\r\n");

    EXPECT_TRUE(WithModal(options, [&](HWND dialog) {
        EXPECT_EQ(TextA(GetDlgItem(dialog, IDC_OPTION_CONNECT_TIMEOUT)), "30");
        SetDlgItemTextA(dialog, IDC_OPTION_CONNECT_TIMEOUT, "40");
        PostMessageW(GetDlgItem(dialog, IDC_OPTION_CONNECT_TIMEOUT), WM_KEYDOWN, VK_ESCAPE, 0);
    }));
    EXPECT_EQ(pApp->settings.connectTimeout, 30);
    EXPECT_EQ(settings.Text(), "[Options]\r\nConnectTimeout=30\r\n");
}

}  // namespace
