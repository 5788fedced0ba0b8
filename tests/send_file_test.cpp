// File > Send file... over a link in memory, on the tests' clock: the chosen file's lines reach the host
// as a paste of its text would, each with its Enter, after the question; the refusals in words (no
// connection, a file too large before it is read, no plain file, nothing to type); pacing, its progress
// and Stop sending; and when the item is offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "editor/InputCodes.h"
#include "tests/paced_fixture.h"
#include "tests/support/WholeFile.h"

namespace {

using namespace std::string_literals;

class SendFile : public PacedFixture {
protected:
    void SetUp() override {
        PacedFixture::SetUp();
        std::filesystem::create_directory(folder);
    }

    // The file written with these bytes, chosen in the dialog and sent.
    void Send(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(WriteWholeFile(folder + "/" + name, bytes));
        Choose(name);
    }
    void Choose(const std::string& name) {
        fake::Rec().sendFileAnswers.push_back(folder + "/" + name);
        fake::App().OnCommand(CMD_SEND_FILE);
    }
    // The clock moves on by ms.
    static void After(std::int64_t ms) { RunTo(fake::Rec().now + ms); }
    static int Beeps() { return static_cast<int>(std::count(fake::Rec().calls.begin(), fake::Rec().calls.end(), "Beep")); }

    const std::string folder = home.dir + "/texts";
};

// Each line end of any kind is one Enter, a last line without one gets it, the rule of typed
// characters drops what a paste drops; unpaced here, so that what arrives is the whole text at once.
TEST_F(SendFile, TheLinesThatReachTheHost) {
    fake::App().settings.confirmPaste = false;
    fake::App().settings.pasteMode = PasteMode::None;
    struct Case {
        const char* what;
        std::string file, sent;
    };
    const Case cases[] = {
        {"CR LF", "one\r\ntwo\r\n", "one\rtwo\r"},
        {"LF", "one\ntwo\n", "one\rtwo\r"},
        {"CR", "one\rtwo\r", "one\rtwo\r"},
        {"mixed", "a\r\nb\nc\rd\n\ne", "a\rb\rc\rd\r\re\r"},
        {"a last line without its end", "ls -l", "ls -l\r"},
        {"blank lines only", "\n\r\n", "\r\r"},
        {"a tab stays, control characters and letters beyond ASCII go", "a\tb\x03\x1b" "c\xc4\x8d\x00" "d\n"s, "a\tbcd\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::App().editor.echoPending = 0;
        Send("lines.txt", c.file);
        EXPECT_EQ(peer.Take(), c.sent);
        EXPECT_EQ(fake::App().editor.echoPending, static_cast<int>(c.sent.size()) - static_cast<int>(std::count(c.sent.begin(), c.sent.end(), '\r')));
    }
    EXPECT_EQ(Beeps(), 0);
    EXPECT_TRUE(fake::Rec().boxes.empty());
}

// The question names the count of lines, the file without its folder and the host; Cancel sends
// nothing, OK the lines; ConfirmPaste=0 asks nothing.
TEST_F(SendFile, TheQuestionFirst) {
    fake::App().settings.pasteMode = PasteMode::None;
    fake::Rec().boxAnswers.push_back(plat::BOX_CANCEL);
    Send("notes.txt", "one\ntwo\nthree");
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text, "Send 3 lines of notes.txt to myhost:23?");
    EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin - send file");
    EXPECT_EQ(fake::Rec().boxes[0].style, plat::BOX_CONFIRM);
    EXPECT_EQ(peer.Take(), "");
    EXPECT_EQ(fake::App().editor.echoPending, 0);

    Choose("notes.txt");  // OK
    ASSERT_EQ(fake::Rec().boxes.size(), 2u);
    EXPECT_EQ(peer.Take(), "one\rtwo\rthree\r");
    Send("one.txt", "single");
    ASSERT_EQ(fake::Rec().boxes.size(), 3u);
    EXPECT_EQ(fake::Rec().boxes[2].text, "Send 1 line of one.txt to myhost:23?");
    EXPECT_EQ(peer.Take(), "single\r");

    fake::App().settings.confirmPaste = false;
    Choose("notes.txt");
    EXPECT_EQ(fake::Rec().boxes.size(), 3u);
    EXPECT_EQ(peer.Take(), "one\rtwo\rthree\r");
    fake::Rec().sendFileAnswers.push_back("");  // Cancel in the dialog
    fake::App().OnCommand(CMD_SEND_FILE);
    EXPECT_EQ(peer.Take(), "");
    EXPECT_EQ(Beeps(), 0);
}

// Every refusal beeps and says what it refused in the status row, asks nothing and sends nothing. A
// file larger than the limit is refused with its size before it is read: this one, of 4 GiB and a byte
// (a hole), reading it would take the whole memory of the Windows program; were it read, its zero bytes
// would type nothing and say so instead. A pipe, a device or a folder is no plain file.
TEST_F(SendFile, RefusalsInWords) {
    const std::string big = folder + "/big.txt";
    std::ofstream(big).close();
    std::filesystem::resize_file(big, (1ULL << 32) + 1);
    ASSERT_TRUE(WriteWholeFile(folder + "/empty.txt", ""));
    ASSERT_TRUE(WriteWholeFile(folder + "/binary.bin", "\x01\x02\xff\xfe\x00\r\n\x7f\x1b\x07\n"s));
    std::filesystem::create_directory(folder + "/folder.txt");
    std::string five;
    while (five.size() <= OUT_LIMIT) five += std::string(79, 'x') + "\n";
    ASSERT_TRUE(WriteWholeFile(folder + "/five.txt", five));
    struct Case {
        const char* name;
        PasteMode mode;
        std::string message;
    };
    const Case cases[] = {
        {"big.txt", PasteMode::Prompt,
         "Send file refused: big.txt is too large (4294967297 bytes; the limit is 16777216 bytes)"},
        {"empty.txt", PasteMode::Prompt, "Send file refused: empty.txt is empty"},
        {"binary.bin", PasteMode::Prompt, "Send file refused: binary.bin holds no character that can be typed"},
        {"folder.txt", PasteMode::Prompt, "Send file refused: folder.txt: not a plain file"},
        {"five.txt", PasteMode::None,
         "Send file refused: the text is too large (" + std::to_string(five.size()) + " bytes; the limit is 4194304 bytes)"},
    };
    int beeps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::App().settings.pasteMode = c.mode;
        Choose(c.name);
        EXPECT_EQ(fake::App().StatusText(), c.message);
        EXPECT_EQ(Beeps(), ++beeps);
        EXPECT_EQ(peer.Take(), "");
        EXPECT_TRUE(fake::Rec().boxes.empty());
        EXPECT_FALSE(fake::App().sending.Active());
    }
    // A pipe with no writer (on POSIX) or a device (NUL on Windows) is refused at once, never waited on.
#ifdef _WIN32
    const std::string device = "NUL", deviceName = "NUL";
#else
    const std::string device = folder + "/pipe.txt", deviceName = "pipe.txt";
    ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
#endif
    fake::Rec().sendFileAnswers.push_back(device);
    fake::App().OnCommand(CMD_SEND_FILE);
    EXPECT_EQ(fake::App().StatusText(), "Send file refused: " + deviceName + ": not a plain file");
    EXPECT_EQ(peer.Take(), "");
    // A file gone before it is read says so in the system's words.
    Choose("missing.txt");
    EXPECT_EQ(fake::App().StatusText().rfind("Send file refused: missing.txt: ", 0), 0u) << fake::App().StatusText();
    EXPECT_GT(fake::App().StatusText().size(), std::string("Send file refused: missing.txt: ").size());
}

// Without a connection to send to the item is greyed, and its command asks no dialog: the beep and the
// words of every way of sending. While lines are being sent it is greyed too.
TEST_F(SendFile, OfferedWhileThereIsAConnectionAndNothingIsBeingSent) {
    EXPECT_TRUE(fake::App().CommandEnabled(CMD_SEND_FILE));
    ASSERT_TRUE(WriteWholeFile(folder + "/two.txt", "a\nb\n"));
    Choose("two.txt");
    EXPECT_EQ(peer.Take(), "a\r");
    EXPECT_FALSE(fake::App().CommandEnabled(CMD_SEND_FILE)) << "lines are being sent";
    fake::App().OnCommand(CMD_STOP_SENDING);
    EXPECT_TRUE(fake::App().CommandEnabled(CMD_SEND_FILE));

    fake::App().OnCommand(CMD_DISCONNECT);
    EXPECT_FALSE(fake::App().CommandEnabled(CMD_SEND_FILE));
    fake::Rec().calls.clear();
    Choose("two.txt");
    EXPECT_EQ(fake::App().StatusText(), "Not connected: use File > Connect");
    EXPECT_EQ(std::count(fake::Rec().calls.begin(), fake::Rec().calls.end(), "Beep"), 1);
    EXPECT_EQ(std::count_if(fake::Rec().calls.begin(), fake::Rec().calls.end(),
                            [](const std::string& call) { return call.rfind("ChooseFileToSend", 0) == 0; }),
              0);
}

// Paced by PasteMode as a paste: a line at a time as the host answers, the progress in the title and
// the status row; from an earlier line the cursor returns to the bottom line; Stop sending says how many
// lines were not sent.
TEST_F(SendFile, PacedWithItsProgressAndStopped) {
    fake::App().settings.confirmPaste = false;
    for (char c : "older line\r\n> "s) fake::App().editor.OnHostChar(static_cast<unsigned char>(c));
    fake::App().OnKeyDown(0, 0, 0, VK_UP);
    ASSERT_EQ(fake::App().editor.fg_cobl, 0);
    Send("four.txt", "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(fake::App().editor.fg_cobl, 1);
    EXPECT_EQ(peer.Take(), "one\r");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23 - sending 1 of 4");
    EXPECT_EQ(fake::App().StatusText(), "Sending line 1 of 4");
    peer.Deliver("one\r\n> ");
    After(fake::App().settings.pasteQuiet - 1);
    EXPECT_EQ(peer.Take(), "");
    After(1);
    EXPECT_EQ(peer.Take(), "two\r");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23 - sending 2 of 4");
    fake::App().OnCommand(CMD_STOP_SENDING);
    EXPECT_EQ(fake::App().StatusText(), "Sending stopped: 2 of 4 lines not sent");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23");
    After(5000);
    EXPECT_EQ(peer.Take(), "");

    fake::App().settings.pasteMode = PasteMode::Delay;
    Choose("four.txt");
    EXPECT_EQ(peer.Take(), "one\r");
    After(fake::App().settings.pasteDelay - 1);
    EXPECT_EQ(peer.Take(), "");
    After(1);
    EXPECT_EQ(peer.Take(), "two\r");
}

}  // namespace
