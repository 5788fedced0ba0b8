// A private folder for a fuzz run, made once per process: the settings folder and any files a target writes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>


namespace fuzzhome {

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

}  // namespace fuzzhome
