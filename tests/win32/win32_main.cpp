// The Windows layer's tests' entry: GoogleTest with Windows Sockets started, as WinMain starts them, on a
// desktop of the process's own, so that tests run side by side do not take the focus from each other;
// a box no test waits for is closed, and a test that hangs ends the run in words.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "net/Sockets.h"
#include "tests/win32/WinHome.h"
#include "win32/Win32.h"

namespace {

constexpr auto TEST_DEADLINE = std::chrono::seconds(60);  // far beyond any test's own waits

// Ends the process when one test has run past the deadline, saying which: its output would otherwise be
// lost with the process that ctest stops at its timeout. GoogleTest deletes its listeners among the
// static destructors at exit, while the process's threads still run: the watch is ended and waited for
// there, never left to touch a listener that is gone.
class Deadline : public ::testing::EmptyTestEventListener {
public:
    Deadline()
        : watch([this] {
              std::unique_lock<std::mutex> hold(lock);
              while (!stopping) {
                  wake.wait_for(hold, std::chrono::milliseconds(200));
                  if (!running || std::chrono::steady_clock::now() - started <= TEST_DEADLINE) continue;
                  std::fprintf(stderr, "%s did not end within %d s: given up\n", name.c_str(),
                               static_cast<int>(TEST_DEADLINE.count()));
                  std::fflush(stdout);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Deadline() override {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        wake.notify_one();
        watch.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    void OnTestStart(const ::testing::TestInfo& test) override {
        std::lock_guard<std::mutex> hold(lock);
        name = std::string(test.test_suite_name()) + "." + test.name();
        started = std::chrono::steady_clock::now();
        running = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> hold(lock);
        running = false;
    }

private:
    std::mutex lock;
    std::string name;
    std::chrono::steady_clock::time_point started;
    bool running = false;
    bool stopping = false;
    std::condition_variable wake;
    std::thread watch;  // last, so that it starts once the rest is made
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Deadline);
    const std::wstring name = L"pelorin-tests-" + std::to_wstring(GetCurrentProcessId());
    HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop || !SetThreadDesktop(desktop)) return 2;
    if (!StartSockets()) return 2;
    CloseUnexpectedBoxes();
    return RUN_ALL_TESTS();
}
