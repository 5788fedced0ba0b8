// One scenario file run against the application on the recording platform, in a private folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/script/HostLink.h"
#include "tests/script/ScriptText.h"
#include "tests/support/TestHome.h"

class ScriptRun {
public:
    // name: how failures name the file; text: its contents, read before the run enters its folder.
    ScriptRun(const std::string& name, const std::string& text);
    void Run();

    int passed = 0;
    int failed = 0;
    // Called after every line of the file with the line, for tools that follow the run's state.
    std::function<void(const std::string& line)> afterLine;

private:
    using Args = std::vector<scn::Token>;

    void RunLine(const std::string& line);
    void Command(const std::string& word, const Args& args);
    bool Setup(const std::string& word, const Args& args);
    bool Event(const std::string& word, const Args& args);
    void EnsureStarted();
    void Start();

    void Host(const Args& args);
    void MenuCommand(const Args& args);
    void Key(const Args& args);
    void Type(const Args& args);
    void Char(const Args& args);
    void Tick(const Args& args);
    void SocketEvent(const Args& args);
    void Dialog(const Args& args);
    void BoxAnswer(const Args& args);
    void Mouse(const Args& args);
    void FindField(const Args& args);
    void LogDialog(const Args& args);
    void KeyStroke(int shift, int ctrl, int alt, int vk, int ch);

    void Expect(const Args& args);
    void ExpectRow(const Args& args, bool prefix);
    void ExpectCursor(const Args& args);
    void ExpectSent(const Args& args);
    void ExpectLog(const Args& args);
    void ExpectState(const Args& args);
    void ExpectTimer(const Args& args);
    void ExpectBox(const Args& args);
    void ExpectExit(const Args& args);
    void ExpectBeeps(const Args& args);
    void ExpectText(const Args& args, const std::string& what, const std::string& actual);
    void ExpectFile(const Args& args);
    void ExpectEnabled(const Args& args);
    void ExpectStatus(const Args& args);
    void SkipLog();
    void Print();

    void Check(bool held, const std::string& expected, const std::string& actual);
    void Fail(const std::string& message);
    void Malformed(const std::string& reason);

    std::string name;
    std::string text;
    int lineNo = 0;
    TestHome home;
    HostLink link;
    bool started = false;
    std::string ini;
    std::string commandLine;
    std::size_t logMatched = 0;  // log entries already matched or skipped
    std::size_t callsSeen = 0;   // seam calls already counted by expect beeps
};
