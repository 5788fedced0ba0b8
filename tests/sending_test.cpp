// Sending alone, over a fake connection, with the editor's keys wired to it: the refusals every way of
// sending goes by, and keys held behind paced lines and Ctrl+C.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/Sending.h"
#include "tests/editor_fixture.h"
#include "tests/support/RecordingPlatform.h"

namespace {

using namespace editortest;

// The connection as sending sees it: whether there is one, its room, whether the link loses what it
// is given; what it took, all of it taken by the link at once.
class FakeChannel : public SendChannel {
public:
    bool CanSend() const override { return connected; }
    bool HasRoomFor(int n) const override { return static_cast<std::size_t>(n) <= room; }
    int SendBytes(const std::uint8_t* data, int n) override {
        if (lost) return -1;
        sent.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
        return n;
    }
    std::uint64_t TakenCount() const override { return sent.size(); }
    std::uint64_t Queued() const override { return 0; }
    std::uint64_t Replies() const override { return 0; }

    bool connected = true;
    bool lost = false;
    std::size_t room = 1000;
    std::string sent;
};

class RecordingSendingEvents : public SendingEvents {
public:
    void ShowPassingMessage(const std::string& text) override { messages.push_back(text); }
    void SendingProgress() override { ++progress; }

    std::vector<std::string> messages;
    int progress = 0;
};

// The editor's keys go to the sending under test, as the application wires them.
class ToSending : public RecordingEditorEvents {
public:
    bool SendToHost(const char* text, int n) override { return sending->SendText(text, n); }

    Sending* sending = nullptr;
};

class SendingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::ResetRecorder();
        fake::Rec().now = 1000;
        GetVersionString(versionString);
        editor.ResetEditorFlags();
        editor.BuildKeyMap();
        editor.InitEditor(TB_MAXBLOCKS);
        keys.sending = &sending;
    }
    int Beeps() const {
        return static_cast<int>(std::count(fake::Rec().calls.begin(), fake::Rec().calls.end(), "Beep"));
    }
    void Type(const std::string& text) {
        for (char c : text) editor.LookupKey(0, 0, 0, 0, static_cast<unsigned char>(c));
    }

    ToSending keys;
    TextStore store{keys};
    Editor editor{store, keys};
    FakeChannel channel;
    RecordingSendingEvents told;
    AppSettings settings;
    plat::WindowHandle window = fake::MainWindow();
    Sending sending{editor, channel, told, settings, window};
};

TEST_F(SendingTest, TextIsTakenWholeOrRefusedWholeInWords) {
    const struct {
        const char* what;
        bool connected, lost;
        std::size_t room;
        const char* message;
    } cases[] = {
        {"taken", true, false, 1000, nullptr},
        {"no connection to send to", false, false, 1000, "Not connected: use File > Connect"},
        {"no room beside what waits", true, false, 2, "Input refused: the host is not reading"},
        {"the link lost the bytes", true, true, 1000, "Not connected: use File > Connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::Rec().calls.clear();
        told.messages.clear();
        channel = FakeChannel();
        channel.connected = c.connected;
        channel.lost = c.lost;
        channel.room = c.room;
        const bool taken = sending.SendText("abc", 3);
        EXPECT_EQ(taken, c.message == nullptr);
        EXPECT_EQ(channel.sent, taken ? "abc" : "");
        EXPECT_EQ(Beeps(), taken ? 0 : 1);
        EXPECT_EQ(told.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// While lines are paced, typed keys wait behind them and go once the last line is answered; Ctrl+C
// stops the lines and goes at once.
TEST_F(SendingTest, KeysTypedMeanwhileWaitAndCtrlCStops) {
    ASSERT_TRUE(sending.SendLines({"one\r", "two\r", "three\r"}));
    EXPECT_EQ(channel.sent, "one\r");
    EXPECT_EQ(told.progress, 1);
    Type("xy");
    EXPECT_EQ(channel.sent, "one\r");
    EXPECT_EQ(editor.echoPending, 3 + 2) << "the line's echoes and the held keys'";
    EXPECT_FALSE(sending.SendLines({"again\r"}));
    EXPECT_EQ(told.messages.back(), "Lines are being sent: wait for them, or stop sending first");
    Type("\x03");
    EXPECT_FALSE(sending.Active());
    EXPECT_EQ(told.messages.back(), "Sending stopped: 2 of 3 lines not sent");
    EXPECT_EQ(channel.sent, "one\rxy\x03");
}

}  // namespace
