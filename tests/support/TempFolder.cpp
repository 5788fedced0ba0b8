// New, empty folders in the system's temporary folder, and a test's working folder with its log.
#include "tests/support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "base/DebugLog.h"

// Tests run as parallel processes: the clock goes into the seed too, so that no two share a sequence.
std::string MakeTemporaryFolder(const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / (prefix + std::to_string(random() % 1000000000));
        std::error_code ec;
        if (!std::filesystem::create_directory(candidate, ec)) continue;
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);  // private to its user
        return candidate.string();
    }
    std::abort();
}

WorkFolder::WorkFolder(const std::string& prefix) : dir(MakeTemporaryFolder(prefix)) {
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    debugLog.level = 0;
    debugLog.OpenFile();
}

WorkFolder::~WorkFolder() {
    if (debugLog.logFile) {
        std::fclose(debugLog.logFile);
        debugLog.logFile = nullptr;
    }
    debugLog.level = 0;
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::remove_all(dir, ec);
}
