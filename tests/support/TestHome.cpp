// A private temporary folder for one test.
#include "tests/support/TestHome.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "shell/DebugLog.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/WholeFile.h"

TestHome::TestHome() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string templ = (base / "pelorin-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    dir = templ;
    config = dir + "/config";
    std::filesystem::create_directory(config);
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    debugLog.level = 0;
    debugLog.OpenFile();
    fake::ResetApp();
    fake::Rec().appDataFolder = config;
}

TestHome::~TestHome() {
    if (debugLog.logFile) {
        std::fclose(debugLog.logFile);
        debugLog.logFile = nullptr;
    }
    debugLog.level = 0;
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::remove_all(dir, ec);
}

std::string TestHome::SettingsPath() const { return config + "/pelorin.ini"; }

void TestHome::WriteSettings(const std::string& text) const { WriteWholeFile(SettingsPath(), text); }

std::string TestHome::ReadFile(const std::string& path) const { return ReadWholeFile(path); }

std::string TestHome::LogText() const {
    if (debugLog.logFile) std::fflush(debugLog.logFile);
    return ReadFile(dir + "/pelorin.log");
}
