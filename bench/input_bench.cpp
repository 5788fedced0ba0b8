// Typed input to the host: one key on the bottom line until its byte can be read at the far end of a
// socket, in-process, through the session's send path and its outgoing queue.
#include <benchmark/benchmark.h>

#include "net/Sockets.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

constexpr int VK_A = 0x41;

// The application's socket is one end of a connected pair; the benchmark reads the other end.
struct Wire {
    int own = NO_SOCKET;
    int far = NO_SOCKET;
    Wire() {
        if (!SocketPair(own, far)) return;
        MakeNonBlocking(own);
        fake::App().connection.AttachSocket(own);
        fake::App().connection.connected = 1;
    }
    ~Wire() {
        fake::App().connection.telnet.Detach();
        CloseSocket(own);
        CloseSocket(far);
    }
};

void Start() {
    GetVersionString(versionString);
    fake::App().Init();
    fake::App().hwnd = fake::MainWindow();
}

// A key going down and its character, as the desktop delivers them; the byte read where the host reads.
void BM_TypedKeyToSocket(benchmark::State& state) {
    TestHome home;
    Start();
    Wire wire;
    if (wire.own == NO_SOCKET) return state.SkipWithError("no socket pair");
    char got = 0;
    for (auto _ : state) {
        fake::App().OnKeyDown(0, 0, 0, VK_A);
        fake::App().OnChar(0, 'a');
        if (RecvSocket(wire.far, &got, 1) != 1) return state.SkipWithError("the byte did not arrive");
        fake::App().editor.echoPending = 0;  // the host would echo it; nothing else depends on the count here
    }
    benchmark::DoNotOptimize(got);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedKeyToSocket);

// Keys typed while the connect is under way wait in the outgoing queue; the connect sends them all.
// Arg: keys typed ahead.
void BM_TypedAheadKeysThroughQueue(benchmark::State& state) {
    TestHome home;
    Start();
    Wire wire;
    if (wire.own == NO_SOCKET) return state.SkipWithError("no socket pair");
    const int keys = static_cast<int>(state.range(0));
    char got[256];
    for (auto _ : state) {
        fake::App().connection.telnet.Connecting();
        for (int k = 0; k < keys; ++k) {
            fake::App().OnKeyDown(0, 0, 0, VK_A);
            fake::App().OnChar(0, 'a');
        }
        fake::App().connection.telnet.Connected();
        for (int left = keys; left > 0;) {
            const int n = RecvSocket(wire.far, got, left < 256 ? left : 256);
            if (n <= 0) return state.SkipWithError("the bytes did not arrive");
            left -= n;
        }
        fake::App().editor.echoPending = 0;
        fake::Rec().calls.clear();  // the fake's own record of seam calls
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_TypedAheadKeysThroughQueue)->Arg(1)->Arg(64);

}  // namespace
