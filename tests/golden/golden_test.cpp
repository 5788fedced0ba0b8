// The whole state after every read of the host streams and after every event of the scenarios, byte for
// byte as recorded in data/: with logging on, log included, and with logging off, where the host's
// output takes the fast path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/golden/Streams.h"
#include "tests/golden/Trace.h"
#include "tests/script/ScriptRun.h"
#include "tests/support/WholeFile.h"

namespace {

using golden::Follower;
using golden::StateText;

// Taken before any test enters a folder of its own, so that they stay valid on every platform.
const std::string dataDir = std::filesystem::absolute(PELORIN_GOLDEN_DIR).string();
const std::string scenarioDir = std::filesystem::absolute(PELORIN_SCENARIO_DIR).string();

bool Recording() {
    const char* r = std::getenv("PELORIN_GOLDEN_RECORD");
    return r != nullptr && *r != 0;
}

std::string WithoutLog(const std::string& trace) {
    std::istringstream in(trace);
    std::string out, line;
    while (std::getline(in, line))
        if (line.compare(0, 4, "log ") != 0) out += line + "\n";
    return out;
}

#ifdef _WIN32
const char* const PLATFORM = "win32";
#else
const char* const PLATFORM = "posix";
#endif

// With logging on the trace is written to or checked against the file; with logging off it must be the
// same trace without its log lines. Where the platform's own texts show in the log (a socket error's
// wording), a trace of the platform's own, NAME.win32.trace, is kept beside the shared one and wins.
// A scenario written after the traces were recorded has none (mayBeNew): its two runs must agree.
void Check(const std::string& name, const std::string& withLog, const std::string& withoutLog, bool mayBeNew = false) {
    const std::filesystem::path shared = std::filesystem::path(dataDir) / (name + ".trace");
    const std::filesystem::path own = std::filesystem::path(dataDir) / (name + "." + PLATFORM + ".trace");
    ASSERT_EQ(WithoutLog(withLog), withoutLog) << golden::FirstDifference(WithoutLog(withLog), withoutLog);
    if (Recording()) {
        const bool first = std::string(PLATFORM) == "posix";
        if (first || ReadWholeFile(shared.string()) != withLog) {
            ASSERT_TRUE(WriteWholeFile((first ? shared : own).string(), withLog)) << name;
        }
        return;
    }
    if (mayBeNew && !std::filesystem::exists(own) && !std::filesystem::exists(shared)) return;
    std::string recorded;
    const std::filesystem::path path = std::filesystem::exists(own) ? own : shared;
    ASSERT_TRUE(ReadWholeFile(path.string(), recorded)) << path << " cannot be read";
    EXPECT_TRUE(recorded == withLog) << path.filename() << ": " << golden::FirstDifference(recorded, withLog);
}

std::string StreamTrace(const golden::Stream& s, bool logging) {
    golden::StreamRun run(s.pool, logging);
    Follower follow;
    follow.Skip();
    std::string out = "== start\n" + StateText();
    run.Run(s.steps, s.reads, [&](const std::string& what) {
        out += "== " + what + "\n" + StateText() + follow.TakeCalls() + follow.TakeLog();
    });
    return out;
}

class StreamTraces : public ::testing::TestWithParam<golden::Stream> {};

TEST_P(StreamTraces, MatchTheRecordedStateAfterEveryRead) {
    const golden::Stream& s = GetParam();
    const std::string withLog = StreamTrace(s, true);
    Check("stream-" + s.name, withLog, StreamTrace(s, false));
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamTraces, ::testing::ValuesIn(golden::Streams()),
                         [](const ::testing::TestParamInfo<golden::Stream>& p) {
                             std::string n;
                             for (char c : p.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

bool IsEvent(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    for (const char* e : {"host", "key", "type", "char", "tick", "event", "command"})
        if (word == e) return true;
    return false;
}

// A scenario as the driver runs it, with the state after its start and after every event line. With
// logging off, the log is switched off again after every line (the start and a -d: switch it on).
std::string ScenarioTrace(const std::string& name, const std::string& text, bool logging) {
    std::ostringstream quiet;
    std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());  // the expectations' reports
    std::string out;
    {
        ScriptRun run(name, text);
        Follower follow;
        bool begun = false;
        run.afterLine = [&](const std::string& line) {
            if (fake::App().store.textblocks == nullptr) return;  // not started yet
            if (!begun) {
                golden::FixBanner();
                out += "== start\n";
                begun = true;
            } else if (!IsEvent(line)) {
                return;
            } else {
                out += "== " + golden::Escaped(line.data(), line.size()) + "\n";
            }
            out += StateText() + follow.TakeCalls() + follow.TakeLog();
            if (!logging) debugLog.level = 0;
        };
        run.Run();
    }
    std::cout.rdbuf(saved);
    return out;
}

std::vector<std::string> ScenarioNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scenarioDir))
        if (e.path().extension() == ".scn") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScenarioTraces : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioTraces, MatchTheRecordedStateAfterEveryEvent) {
    const std::string file = (std::filesystem::path(scenarioDir) / (GetParam() + ".scn")).string();
    std::string text;
    ASSERT_TRUE(ReadWholeFile(file, text)) << file;
    const std::string withLog = ScenarioTrace(GetParam(), text, true);
    Check("scenario-" + GetParam(), withLog, WithoutLog(ScenarioTrace(GetParam(), text, false)), true);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTraces, ::testing::ValuesIn(ScenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
