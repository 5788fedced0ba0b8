// A private temporary folder for one test.
#include "tests/support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/DebugLog.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WholeFile.h"

std::string WithPlatformLineEnds(const std::string& text) {
#ifdef _WIN32
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

TestHome::TestHome() : WorkFolder("pelorin-test-") {
    config = (std::filesystem::path(dir) / "config").string();
    std::filesystem::create_directory(config);
    fake::FreshApp();
    fake::Rec().appDataFolder = config;
}

std::string TestHome::SettingsPath() const { return (std::filesystem::path(config) / "pelorin.ini").string(); }

void TestHome::WriteSettings(const std::string& text) const { WriteWholeFile(SettingsPath(), text); }

std::string TestHome::ReadFile(const std::string& path) const { return ReadWholeFile(path); }

std::string TestHome::LogPath() const { return (std::filesystem::path(dir) / "pelorin.log").string(); }

// Read in text mode, as the log is written: each line ends in a line feed here on every platform.
std::string TestHome::LogText() const {
    if (debugLog.logFile) std::fflush(debugLog.logFile);
    std::ifstream in(LogPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
