// What the editor sends and the echoes it waits for: the keys of the bottom line, a line sent again with
// Enter from its input column, the stored lines sent together, and sends the other side refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/InputCodes.h"
#include "tests/editor_fixture.h"

namespace {

using namespace editortest;

// The prompt "> " twice, each answered with a command the host echoed: the stored lines "> one" and
// "> two" have their input column at 2. The cursor is on the bottom line, after a new prompt.
struct Session : LoneEditor {
    Session() {
        for (const char* command : {"one", "two"}) {
            Host("> ");
            Type(command);
            Host(std::string(command) + "\r\n");
        }
        Host("> ");
        events.sent.clear();
    }
    void Type(const std::string& text) {
        for (char c : text) editor.LookupKey(0, 0, 0, 0, static_cast<unsigned char>(c));
    }
    void Key(int vk) { editor.LookupKey(0, 0, 0, 1, vk); }
};

TEST(EditorSend, EachKeySendsItsBytesAndWaitsForTheirEchoes) {
    const struct {
        const char* what;
        void (*keys)(Session&);
        std::string sent;
        int echoes;
    } cases[] = {
        {"typed characters", [](Session& s) { s.Type("ab"); }, "ab", 2},
        {"Enter on the bottom line", [](Session& s) { s.Type("\r"); }, "\r", 0},
        {"Backspace on the bottom line", [](Session& s) { s.Type("\b"); }, "\b", 0},
        {"Left on the bottom line", [](Session& s) { s.Key(VK_LEFT); }, "\b", 0},
        {"Right on the bottom line, the character under the cursor",
         [](Session& s) {
             s.Host("\r");  // the host's carriage return: the cursor under the prompt's '>'
             s.Key(VK_RIGHT);
         },
         ">", 1},
        {"Enter on an earlier line",
         [](Session& s) {
             s.Key(VK_UP);
             s.Type("\r");
         },
         "two\r", 3},
        {"Enter on an earlier line, edited",
         [](Session& s) {
             s.Key(VK_UP);
             s.Key(VK_UP);
             s.Type("ONE  ");  // over "one" from column 2; the blanks after it are not sent
             s.Type("\r");
         },
         "ONE\r", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        ASSERT_EQ(s.editor.echoPending, 0);
        c.keys(s);
        EXPECT_EQ(s.events.sent, c.sent);
        EXPECT_EQ(s.editor.echoPending, c.echoes);
    }
}

// A refused send counts no echo, and a line Enter could not send stays under the cursor, as edited.
TEST(EditorSend, ARefusedSendCountsNoEchoAndKeepsTheLine) {
    Session e;
    e.events.refusing = true;
    e.Type("ab");
    EXPECT_EQ(e.editor.echoPending, 0);
    e.Key(VK_UP);
    e.Type("\r");
    EXPECT_EQ(e.editor.fg_cobl, 0);
    EXPECT_EQ(std::string(e.editor.editLine.text, 5), "> two");
    e.events.refusing = false;
    e.Type("\r");
    EXPECT_EQ(e.events.sent, "two\r");
    EXPECT_EQ(e.editor.fg_cobl, 1);
}

// The line under the cursor as edited, the others as stored; oldest first, each from its input column
// to its last non-blank, with its carriage return; a line without an input column from column 0.
TEST(EditorSend, LinesToSendAreTheLinesAsEnterSendsThem) {
    Session e;
    e.Key(VK_UP);
    e.Type("ZZ");  // "> two" becomes "> ZZo": the cursor was at column 2
    LineNumber oldest;
    cpyln(e.store.termIndex->first, oldest);
    const std::vector<std::string> lines = e.editor.LinesToSend(oldest, e.editor.editLine.number);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 8), "pelorin ") << "the banner has no input column";
    EXPECT_EQ(lines[0].back(), '\r');
    EXPECT_EQ(lines[1], "one\r");
    EXPECT_EQ(lines[2], "ZZo\r");
    EXPECT_TRUE(e.events.sent.empty());
}

TEST(EditorEchoes, EveryByteButACarriageReturnComesBack) {
    LoneEditor e;
    const std::string text = "HELP\rLIST\r\tx";
    e.editor.CountEchoes(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(e.editor.echoPending, 10);
}

}  // namespace
