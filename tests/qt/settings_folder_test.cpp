// The Qt program's settings folder: the XDG configuration folder, then the home folder's.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "qt/Desktop.h"

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            // The value is copied because a later setenv may invalidate getenv's pointer. An empty
            // optional marks a variable that was not set, which differs from one set to nothing.
            saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Runs when a failed ASSERT leaves the test early as well, so later tests see the old
    // environment.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SettingsPath, ConfigFolderFollowsXdgThenHomeThenThePasswordDatabase) {
    // Has to stand before the first setenv, or it would save the test's own values.
    EnvGuard guard{"XDG_CONFIG_HOME", "HOME"};
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(qtui::ConfigFolderFromEnv(), "/xdg/config");
    // A variable that is set but empty counts as missing, so the next source is used.
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(qtui::ConfigFolderFromEnv(), "/home/someone/.config");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(qtui::ConfigFolderFromEnv(), "/home/someone/.config");
    setenv("HOME", "", 1);
    const passwd* pw = getpwuid(getuid());
    // Fatal, because pw is dereferenced in the lines that follow.
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(qtui::ConfigFolderFromEnv(), std::string(pw->pw_dir) + "/.config");
    unsetenv("HOME");
    EXPECT_EQ(qtui::ConfigFolderFromEnv(), std::string(pw->pw_dir) + "/.config");
}

}  // namespace
