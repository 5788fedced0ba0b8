// Time of one full OnPaint, with the allocations it makes, of a whole paint event (OnPaint and the blit)
// and of one blink step, on the offscreen platform with a full screen of text.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/AllocationCount.h"
#include "qt/Desktop.h"
#include "qt/MainWindow.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

namespace {

qtui::MainWindow* window = nullptr;

void FillScreen() {
    for (int line = 0; line < 40; ++line) {
        std::string text = "line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog 0123456789";
        for (char c : text) pApp->editor.OnHostChar(static_cast<unsigned char>(c));
        pApp->editor.OnHostChar('\r');
        pApp->editor.OnHostChar('\n');
    }
    pApp->editor.RefreshScreen();
}

void FullPaint(benchmark::State& state) {
    bench::StartCountingAllocations();
    for (auto _ : state) pApp->OnPaint(window->Handle());
    const long made = bench::StopCountingAllocations();
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}
BENCHMARK(FullPaint)->Unit(benchmark::kMicrosecond);

// A whole paint event: OnPaint into the backing image, then the image shown (rendered into a grab).
void PaintEvent(benchmark::State& state) {
    for (auto _ : state) {
        window->View()->RequestFullPaint();
        benchmark::DoNotOptimize(window->View()->grab());
    }
}
BENCHMARK(PaintEvent)->Unit(benchmark::kMicrosecond);

void BlinkStep(benchmark::State& state) {
    pApp->editor.cursorCol = 10;
    for (auto _ : state) pApp->BlinkStep(window->Handle());
}
BENCHMARK(BlinkStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string config = (std::filesystem::temp_directory_path() / "pelorin-bench-XXXXXX").string();
    if (!mkdtemp(config.data())) return 1;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    GetVersionString(versionString);
    pApp->Init();
    std::unique_ptr<qtui::MainWindow> main = qtui::CreateMainWindow();
    window = main.get();
    FillScreen();
    window->View()->grab();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(config);
    return 0;
}
