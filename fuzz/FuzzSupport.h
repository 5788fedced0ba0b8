// Support of the fuzz targets: findings, a private folder made once per process, a fresh application, a
// reference number reader.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"

namespace fuzzsupport {

// Aborts with a message: a fuzz target's way to report a finding.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Require(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

struct Home {
    std::string dir;
    std::string config;  // what the platform answers as the settings folder
};

// The folder lives in memory where it can (the settings writer syncs every write), and is removed
// when the process ends normally. The current folder stays where the fuzzer was started, so that its
// relative corpus paths keep working; the debug log is written there.
inline const Home& Get() {
    static const Home* home = [] {
        struct stat st {};
        std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)
                               ? std::string("/dev/shm")
                               : std::filesystem::temp_directory_path().string();
        std::string templ = base + "/pelorin-fuzz-XXXXXX";
        if (!mkdtemp(templ.data())) Fail("cannot make the private folder");
        const Home* h = new Home{templ, templ + "/config"};  // kept to the end, for the exit handler
        std::filesystem::create_directory(h->config);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Get().dir, ec);
        });
        return h;
    }();
    return *home;
}

// A fresh application as at start-up, with a fresh recorder: its settings from the private folder's
// file (none unless a target writes one), textblocks the pool's size when not 0, the window set. The
// key map is the one thing carried from the application before: it is the same for every
// application, and only its building writes it, which then finds every entry in place.
inline void FreshApp(int textblocks = 0) {
    std::map<std::uint32_t, std::int32_t> keys;
    keys.swap(fake::App().editor.keyMap);
    fake::FreshApp();
    fake::App().editor.keyMap.swap(keys);
    fake::Rec().appDataFolder = Get().config;
    if (textblocks != 0) fake::App().settings.nTextblocks = textblocks;
    fake::App().Init();
    fake::App().hwnd = fake::MainWindow();
}

// A number read the way atoi reads one: leading white space, an optional sign, the digits that
// follow, 0 without digits; held at the ends of the int range, as the program's reader holds it.
inline int ReadNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v <= 2147483648LL) v = v * 10 + (text[i] - '0');
    if (negative) return v > 2147483648LL ? INT32_MIN : static_cast<int>(-v);
    return v > 2147483647LL ? INT32_MAX : static_cast<int>(v);
}

}  // namespace fuzzsupport
