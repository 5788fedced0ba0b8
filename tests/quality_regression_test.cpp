// Regression tests for faults the fuzz targets found: each case is the smallest input that showed one.
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// A last line that ends in a lone carriage return keeps it when the writer adds lines after it: a
// line feed alone would have joined the two into one CR LF line end and changed the line.
TEST(QualityRegression, WriterKeepsTheCarriageReturnOfAnUnterminatedLastLine) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    } const cases[] = {
        {"no section", "[Options]\nFontFace=Courier\r", "[Options]\nFontFace=Courier\r\r\n[Connections]\r\nDefault=h|23\r\n"},
        {"section without the key", "[Connections]\nOther=x\r", "[Connections]\nOther=x\r\r\nDefault=h|23\r\n"},
    };
    for (const Case& c : cases) {
        TestHome home;
        home.WriteSettings(c.before);
        AppSettings s;
        s.SetDefaultConnection({"h", 23});
        EXPECT_EQ(home.ReadFile(home.SettingsPath()), c.after) << c.what;
        AppSettings again;
        again.ReadSettings();
        EXPECT_EQ(again.defaultConnection.host, "h") << c.what;
        if (c.before.find("FontFace") != std::string::npos) {
            EXPECT_EQ(again.fontFace, "Courier\r") << c.what;
        }
    }
}

}  // namespace
