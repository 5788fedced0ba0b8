// Macro playback: the batches of each tick, the escapes, the stop of the macro timer and the ticks that
// find no connection to type into.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "shell/PelorinApp.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

int Beeps() { return static_cast<int>(std::count(fake::Rec().calls.begin(), fake::Rec().calls.end(), "Beep")); }

// The key map stays empty here, so LookupKey only records the character it was given in inputChar. The
// ticks type over a link attached without a connect, as the scenarios' host is.
struct Tick {
    // Counts characters of the stored text, not characters played: an escape such as \r moves it
    // by two.
    std::uint32_t pos;   // macroPos after the tick
    // Held as an int from 0 to 255, so byte 0xE9 is expected as 233 and not as a negative char.
    int last;            // the last character fed in the tick
};

struct MacroCase {
    const char* what;
    std::string text;
    // For abc\rdef\n the first tick stops at 5 having fed 13, the second at 10 having fed 10.
    std::vector<Tick> ticks;  // the ticks that play; the tick after them stops the timer
};

TEST(Macros, EachTickPlaysUpToTheNextEscapedLineEnd) {
    const MacroCase cases[] = {
        {"two lines", "abc\\rdef\\n", {{5, 13}, {10, 10}}},
        {"no escapes", "hello", {{5, 'o'}}},
        {"two backslashes and r", "\\\\rx", {{4, 'x'}}},
        {"backslash before another letter", "a\\qb", {{4, 'b'}}},
        {"capital R is no escape", "a\\Rb", {{4, 'b'}}},
        {"backslash at the end", "ab\\", {{3, '\\'}}},
        {"lone backslash", "\\", {{1, '\\'}}},
        {"ends in an escaped CR", "user\\r", {{6, 13}}},
        {"line ends only", "\\n\\r", {{2, 10}, {4, 13}}},
        {"escaped backslash then escape", "\\\\\\r", {{4, 13}}},
        {"byte above 127", "\xe9", {{1, 0xE9}}},
    };
    plat::WindowHandle w = fake::MainWindow();
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        fake::App().settings.macros["login"] = c.text;
        fake::App().commandLine = "-m:LOGIN";
        fake::App().OnCreate(w);
        MemoryPeer peer;
        fake::App().connection.telnet.Attach(std::make_unique<MemoryLink>(peer));
        ASSERT_EQ(fake::App().sending.macroText, c.text);
        for (const Tick& t : c.ticks) {
            fake::App().editor.inputChar = 0;
            fake::App().OnTimer(w, TIMER_MACRO);
            EXPECT_EQ(fake::App().sending.macroPos, t.pos);
            EXPECT_EQ(fake::App().editor.inputChar, t.last);
            EXPECT_EQ(fake::Rec().timers.count(TIMER_MACRO), 1u);
        }
        fake::App().editor.inputChar = 0;
        fake::App().OnTimer(w, TIMER_MACRO);
        EXPECT_EQ(fake::App().sending.macroPos, c.text.size());
        EXPECT_EQ(fake::App().editor.inputChar, 0) << "the stopping tick plays nothing";
        EXPECT_EQ(fake::Rec().timers.count(TIMER_MACRO), 0u);
        EXPECT_EQ(fake::Rec().timers.count(TIMER_BLINK), 1u);
        EXPECT_EQ(fake::Rec().calls.back(), "StopTimer 2");
    }
}

TEST(Macros, FindMacroIgnoresTheCaseOfTheName) {
    TestHome home;
    fake::App().settings.macros["login"] = "abc";
    EXPECT_EQ(fake::App().settings.FindMacro("LOGIN"), "abc");
    EXPECT_EQ(fake::App().settings.FindMacro("LoGiN"), "abc");
    EXPECT_EQ(fake::App().settings.FindMacro("logout"), "");
    EXPECT_EQ(fake::App().settings.FindMacro(""), "");
}

TEST(Macros, AMacroFromTheSettingsFileIsPlayed) {
    TestHome home;
    home.WriteSettings("[Macros]\nLogin=me\\rsecret\\r\n");
    fake::App().settings.ReadSettings();
    fake::App().commandLine = "-m:login";
    plat::WindowHandle w = fake::MainWindow();
    fake::App().OnCreate(w);
    MemoryPeer peer;
    fake::App().connection.telnet.Attach(std::make_unique<MemoryLink>(peer));
    fake::App().OnTimer(w, TIMER_MACRO);
    EXPECT_EQ(fake::App().sending.macroPos, 4u);
    fake::App().OnTimer(w, TIMER_MACRO);
    EXPECT_EQ(fake::App().sending.macroPos, 12u);
    fake::App().OnTimer(w, TIMER_MACRO);
    EXPECT_TRUE(fake::Rec().timers.count(TIMER_MACRO) == 0);
}

// A tick with no connection to send to (none made yet, the host closed, Disconnect) types nothing and
// keeps its place, without a beep; the timer goes on, and once there is a connection again the macro
// goes on from its place.
TEST(Macros, ATickWithoutAConnectionTypesNothingAndKeepsItsPlace) {
    struct Case {
        const char* what;
        void (*end)();
    };
    const Case cases[] = {
        {"never connected", nullptr},
        {"the host closed", [] { fake::App().connection.LinkEnded({LinkEnd::Closed}); }},
        {"Disconnect", [] { fake::App().connection.Disconnect(); }},
    };
    plat::WindowHandle w = fake::MainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        fake::App().settings.macros["login"] = "ab\\rcd\\r";
        fake::App().commandLine = "-m:login";
        fake::App().OnCreate(w);
        MemoryPeer peer;
        if (c.end) {
            peer.Connect(fake::App().connection);
            fake::App().OnTimer(w, TIMER_MACRO);
            ASSERT_EQ(fake::App().sending.macroPos, 4u);
            c.end();
        }
        const std::uint32_t place = fake::App().sending.macroPos;
        fake::Rec().calls.clear();
        fake::App().editor.inputChar = 0;
        fake::App().OnTimer(w, TIMER_MACRO);
        fake::App().OnTimer(w, TIMER_MACRO);
        EXPECT_EQ(fake::App().sending.macroPos, place);
        EXPECT_EQ(fake::App().editor.inputChar, 0);
        EXPECT_EQ(Beeps(), 0);
        EXPECT_EQ(fake::Rec().timers.count(TIMER_MACRO), 1u);

        MemoryPeer again;
        again.Connect(fake::App().connection);
        fake::App().OnTimer(w, TIMER_MACRO);
        EXPECT_EQ(fake::App().sending.macroPos, place + 4);
        fake::App().connection.Disconnect();
    }
}

}  // namespace
