// Paced sending through the application over a link in memory, on the tests' clock: a paste goes a line
// at a time as the host answers, with its progress in the title and the status row; keys typed
// meanwhile go after it, Ctrl+C and Stop sending end it, a disconnect ends it, a line counts as sent
// only once the link has taken it, and the bounds in words.
#include <gtest/gtest.h>

#include <string>

#include "base/DebugLog.h"
#include "tests/paced_fixture.h"

namespace {

class PacedSending : public PacedFixture {
protected:
    void Paste(const std::string& text) {
        fake::Rec().clipboard = text;
        fake::App().OnCommand(CMD_PASTE);
    }
    // The clock moves on to the moment, ms after the start.
    static void At(std::int64_t ms) { RunTo(1000 + ms); }
    // A key that types a character: its key-down, then the character.
    static void Type(int vk, int ctrl, int ch) {
        fake::App().OnKeyDown(0, ctrl, 0, vk);
        fake::App().OnChar(0, ch);
    }
    void HostSays(std::int64_t ms, const std::string& bytes) {
        At(ms);
        peer.Deliver(bytes);
    }
};

// The host echoes the line end at once, works 300 ms and prompts; a key typed meanwhile goes after the
// last line's answer.
TEST_F(PacedSending, LinesGoAsTheHostAnswersWithTheirProgress) {
    Paste("one\ntwo\nthree\n");
    EXPECT_EQ(peer.Take(), "one\r");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23 - sending 1 of 3");
    EXPECT_EQ(fake::App().StatusText(), "Sending line 1 of 3");
    EXPECT_TRUE(fake::App().CommandEnabled(CMD_STOP_SENDING));
    Type('K', 0, 'k');
    HostSays(1, "one\r\n");
    HostSays(300, "> ");
    At(349);
    EXPECT_EQ(peer.Take(), "");
    At(350);
    EXPECT_EQ(peer.Take(), "two\r");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23 - sending 2 of 3");
    HostSays(351, "two\r\n> ");
    At(401);
    EXPECT_EQ(peer.Take(), "three\r");
    HostSays(402, "three\r\n> ");
    At(451);
    EXPECT_EQ(peer.Take(), "");
    At(452);
    EXPECT_EQ(peer.Take(), "k");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23");
    EXPECT_EQ(fake::App().StatusText(), "Connected to myhost port 23");
    EXPECT_FALSE(fake::App().CommandEnabled(CMD_STOP_SENDING));
    EXPECT_EQ(fake::Rec().timers.count(TIMER_PACE), 0u);
}

// A host that never answers: after one wait the rest goes unpaced.
TEST_F(PacedSending, AHostThatNeverAnswersGetsTheRestAfterOneWait) {
    Paste("a\nb\nc");
    EXPECT_EQ(peer.Take(), "a\r");
    At(1499);
    EXPECT_EQ(peer.Take(), "");
    At(1500);
    EXPECT_EQ(peer.Take(), "b\rc");
    EXPECT_FALSE(fake::App().sending.pacer.Active());
}

// Ctrl+C stops the lines and goes at once, after the keys typed before it; Stop sending says how many
// lines were not sent; a disconnect says so too.
TEST_F(PacedSending, CtrlCStopSendingAndTheEndStopTheLines) {
    struct Case {
        const char* what;
        void (*stop)();
        std::string sent, message;
    };
    const Case cases[] = {
            {"Ctrl+C", [] { Type('C', 1, 3); }, "k\x03", "Sending stopped: 3 of 4 lines not sent"},
            {"Stop sending", [] { fake::App().OnCommand(CMD_STOP_SENDING); }, "k",
             "Sending stopped: 3 of 4 lines not sent"},
            {"the host ends", [] { fake::App().connection.LinkEnded({LinkEnd::Closed}); }, "",
             "Sending stopped, the connection ended: 3 of 4 lines not sent"},
            {"Disconnect", [] { fake::App().OnCommand(CMD_DISCONNECT); }, "",
             "Sending stopped, the connection ended: 3 of 4 lines not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!fake::App().connection.connected) {
            peer = MemoryPeer();
            peer.Connect(fake::App().connection);
        }
        Paste("1\n2\n3\n4\n");
        EXPECT_EQ(peer.Take(), "1\r");
        Type('K', 0, 'k');
        c.stop();
        EXPECT_EQ(peer.Take(), c.sent);
        EXPECT_EQ(fake::App().StatusText(), c.message);
        EXPECT_FALSE(fake::App().sending.pacer.Active());
        EXPECT_EQ(fake::Rec().timers.count(TIMER_PACE), 0u);
        EXPECT_EQ(fake::Rec().title.find("sending"), std::string::npos);
        At(5000);
        EXPECT_EQ(peer.Take(), "");
        if (fake::App().connection.connected) {  // typed keys go at once again
            Type('Z', 0, 'z');
            EXPECT_EQ(peer.Take(), "z");
        }
        fake::App().passingMessage.clear();
    }
}

// A line is sent once the link has taken all of it: at the end of the connection the lines handed over
// but still waiting in the program, taken in part or not at all, count as not sent, and the typed keys
// held behind them are told in the log. Until the link has taken the last line the sending goes on,
// with no timer running, and ends once it has.
TEST_F(PacedSending, LinesTheLinkHasNotTakenAreNotSent) {
    struct Case {
        const char* what;
        std::size_t room;  // what the host takes of "line 0\r" ... "line 9\r", seven bytes each
        int unsent;
    };
    const Case cases[] = {
        {"the host took nothing", 0, 10},
        {"two lines and a part of the third", 17, 8},
        {"all but the last byte", 69, 1},
    };
    fake::App().settings.confirmPaste = false;
    debugLog.level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer = MemoryPeer();
        peer.Connect(fake::App().connection);
        peer.room = c.room;
        std::string text;
        for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\n";
        fake::Rec().now = 1000;
        Paste(text);
        At(1500);  // no answer to the first line: the rest goes unpaced
        Type('K', 0, 'k');
        EXPECT_TRUE(fake::App().sending.pacer.Active());
        EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23 - sending 10 of 10");
        EXPECT_EQ(fake::Rec().timers.count(TIMER_PACE), 0u);
        fake::App().connection.LinkEnded({LinkEnd::Reset});
        const std::string message =
            "Sending stopped, the connection ended: " + std::to_string(c.unsent) + " of 10 lines not sent";
        EXPECT_EQ(fake::App().StatusText(), message);
        const std::string log = home.LogText();
        EXPECT_NE(log.find(message + "\n1 typed bytes not sent\n"), std::string::npos) << log;
        fake::App().passingMessage.clear();
    }

    // The host reads the rest: the sending is over, and the keys held behind it go.
    peer = MemoryPeer();
    peer.Connect(fake::App().connection);
    peer.room = 0;
    fake::Rec().now = 1000;
    Paste("a\nb\n");
    At(1500);
    Type('K', 0, 'k');
    peer.Drain(3);
    EXPECT_TRUE(fake::App().sending.pacer.Active());
    peer.Drain(100);
    EXPECT_FALSE(fake::App().sending.pacer.Active());
    EXPECT_EQ(peer.Take(), "a\rb\rk");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23");
}

// Typed bytes that wait in the program at the end are told in the log; with no lines being sent there
// is no passing message for them.
TEST_F(PacedSending, TypedBytesNotSentAreLogged) {
    debugLog.level = 1;
    peer.room = 0;
    Type('A', 0, 'a');
    Type('B', 0, 'b');
    Type('C', 0, 'c');
    fake::App().connection.LinkEnded({LinkEnd::Closed});
    EXPECT_NE(home.LogText().find("3 typed bytes not sent\n"), std::string::npos);
    EXPECT_EQ(fake::App().StatusText(), "Connection closed by myhost");
}

// Any line end asks first, with the count of lines and the host; one line without one asks nothing.
TEST_F(PacedSending, ALineEndAnywhereAsksWithTheCountAndTheHost) {
    struct Case {
        const char* text;
        const char* question;  // null: no box
    };
    const Case cases[] = {
        {"a\nb", "Paste 2 lines to myhost:23?"},
        {"ls\n", "Paste 1 line to myhost:23?"},
        {"a\r\nb\rc\n", "Paste 3 lines to myhost:23?"},
        {"no line end", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fake::Rec().boxes.clear();
        fake::Rec().boxAnswers.push_back(plat::BOX_CANCEL);
        Paste(c.text);
        if (!c.question) {
            EXPECT_TRUE(fake::Rec().boxes.empty());
            EXPECT_EQ(peer.Take(), c.text);
            fake::Rec().boxAnswers.clear();
            continue;
        }
        ASSERT_EQ(fake::Rec().boxes.size(), 1u);
        EXPECT_EQ(fake::Rec().boxes[0].text, c.question);
        EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin - paste");
        EXPECT_EQ(peer.Take(), "");  // Cancel sends nothing
    }
}

// The bounds in words: the whole text unpaced against the outgoing queue's bound, paced against the
// largest paste and each line against the queue's bound; a large paced paste goes through whole.
TEST_F(PacedSending, TheBoundsInWordsAndALargePasteGoesThrough) {
    fake::App().settings.confirmPaste = false;
    std::string lines;
    while (lines.size() <= OUT_LIMIT) lines += std::string(99, 'x') + "\n";
    const std::string size = std::to_string(lines.size());
    fake::App().settings.pasteMode = PasteMode::None;
    Paste(lines);
    EXPECT_EQ(fake::App().StatusText(),
              "Paste refused: the text is too large (" + size + " bytes; the limit is 4194304 bytes)");
    EXPECT_EQ(peer.Take(), "");
    fake::App().settings.pasteMode = PasteMode::Prompt;
    Paste(std::string(OUT_LIMIT, 'y') + "\nz");
    EXPECT_EQ(fake::App().StatusText(),
              "Paste refused: a line is too large (4194305 bytes; the limit is 4194304 bytes)");
    std::string huge;
    while (huge.size() <= PASTE_LIMIT) huge += lines;
    Paste(huge);
    EXPECT_EQ(fake::App().StatusText(),
              "Paste refused: the text is too large (" + std::to_string(huge.size()) + " bytes; the limit is 16777216 bytes)");
    EXPECT_EQ(peer.Take(), "");

    peer.room = 0;  // a host that reads slowly and never answers
    Paste(lines);
    At(1500);  // unpaced now, the queue full before the last line: it waits for room, with no timer
    ASSERT_TRUE(fake::App().sending.pacer.Active());
    EXPECT_EQ(fake::Rec().timers.count(TIMER_PACE), 0u);
    std::string got;
    for (int ms = 0; ms < 100000 && (fake::App().sending.pacer.Active() || fake::App().connection.telnet.Queued() > 0);
         ms += 100) {
        At(ms);
        peer.Drain(256 * 1024);
        got += peer.Take();
        ASSERT_LE(fake::App().connection.telnet.Queued(), OUT_LIMIT);
    }
    got += peer.Take();
    std::string expected = lines;
    for (char& c : expected)
        if (c == '\n') c = '\r';
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

}  // namespace
