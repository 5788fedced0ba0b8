// The recording fake of the platform seam.
#include "tests/support/RecordingPlatform.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "net/SocketEvents.h"
#include "net/Sockets.h"
#include "shell/PelorinApp.h"
#include "tests/support/FreshApp.h"
#include "tests/support/Loopback.h"

// Stands in for the window system: calls made through the plat functions are noted in one
// Recorder, and questions put to the user are answered from queues that a test fills beforehand.
// Nothing runs by itself. Socket events and finished lookups reach the application when a test
// calls PumpSockets or DeliverLookup, which take the place of the event loop. Apart from the
// lookup count, which a worker thread raises under a lock, the state belongs to the tests' thread.
// FreshApp empties the Recorder, so answers have to be queued after it.
struct plat::Window {
    int id;
};
struct plat::Device {
    int id;
};

namespace {

// Every program that links the recording platform may use sockets from its first test on.
const bool socketsStarted = StartSockets();

plat::Window mainWindow{1};
plat::Device paintDevice{1};
// A second device lets the recorded draws tell work done between BeginPaint and EndPaint from work
// on a device fetched with GetDevice.
plat::Device blinkDevice{2};
// Lives outside the Recorder, so ResetRecorder leaves it alone; BeginPaint and GetDevice set their
// own entry back to 0.
std::map<const plat::Device*, plat::FontHandle> selected;  // the font each device has selected

plat::FontMetrics MetricsOfSelected(plat::DeviceHandle d) {
    const fake::Recorder& r = fake::Rec();
    const auto font = selected.find(d);
    // The fixed metrics serve when a test gave no metricsOf or the device has had no font; the
    // same holds below for a font whose height is unknown, such as 0 or a released one.
    if (!r.metricsOf || font == selected.end()) return r.metrics;
    const auto height = r.fontHeights.find(font->second);
    return height == r.fontHeights.end() ? r.metrics : r.metricsOf(height->second);
}

std::string Hex(plat::Colour c) {
    char buf[16];
    // Padded to six digits so that recorded colours compare as text: 255 becomes 0000ff.
    std::snprintf(buf, sizeof buf, "%06x", c);
    return buf;
}

std::string Num(int n) { return std::to_string(n); }

void Call(const std::string& s) { fake::Rec().calls.push_back(s); }

const char* DeviceName(plat::DeviceHandle d) { return d == &blinkDevice ? "dc" : "paint"; }

// Answers of the lookup worker, posted from its thread and taken on the tests' own.
std::mutex lookupLock;
std::condition_variable lookupPosted;
// Counts posts, so one that comes before anybody waits is not lost. Delivery sets it to 0: three
// posts before a delivery lead to a single OnLookupDone.
int lookupsPosted = 0;

}  // namespace

namespace fake {

Recorder& Rec() {
    // Made on first use, so it is ready even for code that runs before main.
    static Recorder recorder;
    return recorder;
}

// Assigns over the same object: references from Rec() stay valid, but queued answers, hooks and
// recorded calls are gone.
void ResetRecorder() { Rec() = Recorder(); }

plat::WindowHandle MainWindow() { return &mainWindow; }

PelorinApp& FreshApp() {
    // Reset before the application is replaced, so that whatever the new one calls while it is
    // being made stays on record.
    ResetRecorder();
    return MakeFreshApp();
}

PelorinApp& App() { return pApp ? *pApp : MakeFreshApp(); }

namespace {

// A test that uses a Connection of its own names it in lookupsTo; otherwise the application's is
// told, and made first if there is none.
Connection& LookupsTo() { return Rec().lookupsTo ? *Rec().lookupsTo : App().connection; }

}  // namespace

bool DeliverLookup(int timeoutMs) {
    std::unique_lock<std::mutex> hold(lookupLock);
    if (!lookupPosted.wait_for(hold, std::chrono::milliseconds(timeoutMs), [] { return lookupsPosted > 0; }))
        return false;
    lookupsPosted = 0;
    // Released before the call below: PostLookupDone takes the same lock, so a lookup posted while
    // OnLookupDone runs would otherwise be stuck.
    hold.unlock();
    LookupsTo().OnLookupDone();
    return true;
}

// A session's link that holds bytes it has read ahead makes its socket ready without a wait, as the
// platforms read on while it does, whatever the socket itself says.
int PumpSockets(int timeoutMs) {
    // An awaited lookup comes first and counts as one ready event. If it does not come in time,
    // the sockets get a wait of their own, so a call with 50 ms may take about 100.
    if (LookupsTo().awaitedLookup != 0 && DeliverLookup(timeoutMs)) return 1;
    std::vector<SocketWait> waits;
    bool buffered = false;
    for (const auto& [fd, watch] : Rec().watched) {
        // Copied out of the map because SocketReady may lead to WatchSocket or UnwatchSocket,
        // which change it.
        waits.push_back({fd, watch});
        buffered = buffered || BytesWaitInLink(fd);
    }
    // Bytes already held by a link do not show on the socket, so waiting for it could use up the
    // whole timeout with data at hand.
    WaitSockets(waits, buffered ? 0 : timeoutMs);
    int ready = 0;
    for (SocketWait& w : waits) {
        if (BytesWaitInLink(w.s)) w.ready |= plat::WATCH_READ;
        // Looked up again, since the handling of an earlier socket in this round may have
        // unwatched this one.
        if (!w.ready || !Rec().watched.count(w.s)) continue;
        ++ready;
        SocketReady(w.s, w.ready);
    }
    return ready;
}

bool PumpSocketsUntil(const std::function<bool()>& done, int rounds, int timeoutMs) {
    // done is asked before each round, so nothing is pumped when it already holds, and once more
    // after the last.
    for (int round = 0; round < rounds && !done(); ++round) PumpSockets(timeoutMs);
    return done();
}

}  // namespace fake

namespace plat {

void RequestRepaint(WindowHandle) {
    ++fake::Rec().repaints;
    Call("RequestRepaint");
}

// Counts the request and paints nothing; a test that wants a paint has to start it.
void PaintNow(WindowHandle) { ++fake::Rec().paintsNow; }

void SetTitle(WindowHandle, const std::string& title) { fake::Rec().title = title; }

void StartTimer(WindowHandle, int id, int periodMs) {
    // Timers do not fire here. Starting an id again replaces its period, and a test reads the map
    // to see what is running.
    fake::Rec().timers[id] = periodMs;
    Call("StartTimer " + Num(id) + " " + Num(periodMs));
}

void StopTimer(WindowHandle, int id) {
    fake::Rec().timers.erase(id);
    Call("StopTimer " + Num(id));
}

int ShowMessageBox(WindowHandle, const std::string& text, const std::string& caption, BoxStyle style) {
    fake::Recorder& r = fake::Rec();
    r.boxes.push_back({text, caption, style});
    Call("ShowMessageBox " + caption);
    // With no answer queued the box returns at once as if OK was pressed, so a test that expects
    // no box does not hang; boxes still shows that it came up.
    if (r.boxAnswers.empty()) return BOX_OK;
    int answer = r.boxAnswers.front();
    r.boxAnswers.pop_front();
    return answer;
}

int RunConnectDialog(WindowHandle, std::string& host, std::string& port, bool& secure,
                     const std::vector<ConnectChoice>& choices) {
    fake::Recorder& r = fake::Rec();
    r.dialogs.push_back({host, port, secure, choices});
    Call("RunConnectDialog " + host + " " + port + (secure ? " TLS" : ""));
    // Without a queued answer the dialog ends with 2, and host, port and secure keep their values,
    // as they do for any result but 1.
    if (r.dialogAnswers.empty()) return 2;
    fake::DialogAnswer a = r.dialogAnswers.front();
    r.dialogAnswers.pop_front();
    if (a.result == 1) {
        // Cut to 255 characters, so a queued host of 300 loses its last 45.
        host = a.host.substr(0, 255);
        port = a.port.substr(0, 255);
        secure = a.secure;
    }
    return a.result;
}

bool ChooseHistoryFile(WindowHandle, std::string& path, bool& numbered) {
    fake::Recorder& r = fake::Rec();
    Call("ChooseHistoryFile " + path + (numbered ? " numbered" : ""));
    if (r.historyFileAnswers.empty()) return false;
    const fake::HistoryFileAnswer answer = r.historyFileAnswers.front();
    r.historyFileAnswers.pop_front();
    // An empty path in the queue stands for a cancelled dialog and leaves path and numbered as
    // they were.
    if (answer.path.empty()) return false;
    path = answer.path;
    numbered = answer.numbered;
    return true;
}

int AskCertificate(WindowHandle, bool changed, const std::string& sentence, const std::string& details) {
    fake::Recorder& r = fake::Rec();
    r.certificateBoxes.push_back({changed, sentence, details});
    Call(std::string("AskCertificate ") + (changed ? "changed" : "unverified"));
    // Runs while the box counts as open, before an answer is taken, so a test can make things
    // happen behind it or even queue the answer from here.
    if (r.whileCertificateBox) r.whileCertificateBox();
    if (r.certificateAnswers.empty()) return CERT_CANCEL;
    const int answer = r.certificateAnswers.front();
    r.certificateAnswers.pop_front();
    return answer;
}

bool ChooseLogFile(WindowHandle, std::string& path) {
    fake::Recorder& r = fake::Rec();
    r.logFileDialogs.push_back(path);
    Call("ChooseLogFile " + path);
    if (r.logFileAnswers.empty()) return false;
    const std::string answer = r.logFileAnswers.front();
    r.logFileAnswers.pop_front();
    if (answer.empty()) return false;
    path = answer;
    return true;
}

// Send file
bool ChooseFileToSend(WindowHandle, std::string& path) {
    fake::Recorder& r = fake::Rec();
    Call("ChooseFileToSend " + path);
    if (r.sendFileAnswers.empty()) return false;
    const std::string answer = r.sendFileAnswers.front();
    r.sendFileAnswers.pop_front();
    if (answer.empty()) return false;
    path = answer;
    return true;
}

ClientArea GetClientArea(WindowHandle) { return fake::Rec().client; }

void SizeClientArea(WindowHandle, int width, int height) {
    fake::Recorder& r = fake::Rec();
    r.clientWidth = width;
    r.clientHeight = height;
    // A zoomed window keeps its client area; the size asked for is then seen in clientWidth and
    // clientHeight alone.
    if (!r.client.zoomed) r.client = {width, height, false};
}

void SetMinimumClientArea(WindowHandle, int width, int height) {
    fake::Rec().minWidth = width;
    fake::Rec().minHeight = height;
}

void ToggleFullScreen(WindowHandle) { ++fake::Rec().fullScreenToggles; }

void SetClipboardText(const std::string& text, bool primary) {
    (primary ? fake::Rec().primary : fake::Rec().clipboard) = text;
}

std::string GetClipboardText(bool primary) { return primary ? fake::Rec().primary : fake::Rec().clipboard; }


void ShowFindField(WindowHandle, bool shown) { fake::Rec().findShown = shown; }

void SetFindStatus(WindowHandle, const std::string& text) { fake::Rec().findStatus = text; }

void PostQuit(int exitCode) {
    fake::Rec().quitCodes.push_back(exitCode);
    Call("PostQuit " + Num(exitCode));
}

// Returns to its caller, so the code after the call goes on running in a test.
void ExitProcess(int exitCode) {
    fake::Rec().exitCodes.push_back(exitCode);
    Call("ExitProcess " + Num(exitCode));
}

void DebugOutput(const std::string& text) { fake::Rec().debugOutput.push_back(text); }

void Beep() { Call("Beep"); }

// The clock stands still until a test changes now.
std::int64_t NowMs() { return fake::Rec().now; }  // a query: not recorded

bool PrintToTerminal(const std::string& text, bool error) {
    fake::Recorder& r = fake::Rec();
    if (!r.hasTerminal) return false;
    (error ? r.printedError : r.printedOut) += text;
    return true;
}

std::string AppDataFolder() { return fake::Rec().appDataFolder; }

bool ReadFileVersion(int version[4]) {
    const fake::Recorder& r = fake::Rec();
    if (!r.hasFileVersion) return false;
    for (int i = 0; i < 4; ++i) version[i] = r.fileVersion[i];
    return true;
}

int WatchSocket(WindowHandle, int fd, int watch) {
    // A second watch on the same socket replaces the first: read and then write leaves write
    // alone. PumpSockets waits on exactly this map.
    fake::Rec().watched[fd] = watch;
    Call("WatchSocket " + Num(fd) + (watch & WATCH_READ ? " read" : "") + (watch & WATCH_WRITE ? " write" : ""));
    return 1;
}

void UnwatchSocket(int fd) {
    fake::Rec().watched.erase(fd);
    Call("UnwatchSocket " + Num(fd));
}

// From the worker's thread: not recorded with the calls, which belong to the tests' thread.
void PostLookupDone(WindowHandle) {
    std::lock_guard<std::mutex> hold(lookupLock);
    ++lookupsPosted;
    lookupPosted.notify_all();
}

DeviceHandle BeginPaint(WindowHandle) {
    fake::Rec().draws.push_back("BeginPaint");
    // A paint starts with no font, so metrics are the fixed ones until SelectFont is called.
    selected[&paintDevice] = 0;
    return &paintDevice;
}

void EndPaint(WindowHandle, DeviceHandle) { fake::Rec().draws.push_back("EndPaint"); }

DeviceHandle GetDevice(WindowHandle) {
    fake::Rec().draws.push_back("GetDevice");
    selected[&blinkDevice] = 0;
    return &blinkDevice;
}

void ReleaseDevice(WindowHandle, DeviceHandle) { fake::Rec().draws.push_back("ReleaseDevice"); }

int DisplayDpiY(DeviceHandle) { return fake::Rec().dpiY; }

FontHandle CreateFixedFont(int heightPx, const std::string& face) {
    fake::Rec().draws.push_back("CreateFixedFont " + Num(heightPx) + " " + face);
    // Fonts and pens draw numbers from the same counter, so a number in the recorded draws means
    // one or the other, not both.
    const FontHandle f = fake::Rec().nextHandle++;
    fake::Rec().fontHeights[f] = heightPx;
    return f;
}

// The fonts a paint replaces were selected by no one: the first selection gives 0 back.
FontHandle SelectFont(DeviceHandle d, FontHandle f) {
    fake::Rec().draws.push_back(std::string("SelectFont ") + DeviceName(d) + " " + Num(f));
    const FontHandle previous = selected[d];
    selected[d] = f;
    return previous;
}

void ReleaseFont(FontHandle f) {
    fake::Rec().draws.push_back("ReleaseFont " + Num(f));
    // Once the height is forgotten, a device that still has this font selected measures with the
    // fixed metrics.
    fake::Rec().fontHeights.erase(f);
}

FontMetrics GetFontMetrics(DeviceHandle d) { return MetricsOfSelected(d); }

// Every character is equally wide: 10 characters at an average width of 8 give 640 / 8 = 80
// pixels.
int TextWidth(DeviceHandle d, const char*, int n) { return n * MetricsOfSelected(d).avgCharWidth; }

void DrawCells(DeviceHandle d, int x, int y, const char* text, int n, Colour fg, Colour bg) {
    // A count of 0 or less is recorded as empty text between the brackets.
    fake::Rec().draws.push_back(std::string("DrawCells ") + DeviceName(d) + " " + Num(x) + " " + Num(y) + " " +
                                Hex(fg) + " " + Hex(bg) + " [" + std::string(text, n > 0 ? n : 0) + "]");
}

void FillRect(DeviceHandle, int left, int top, int right, int bottom, Colour brush) {
    fake::Rec().draws.push_back("FillRect " + Num(left) + " " + Num(top) + " " + Num(right) + " " + Num(bottom) +
                                " " + Hex(brush));
}

PenHandle CreatePen(Colour colour, int width) {
    fake::Rec().draws.push_back("CreatePen " + Hex(colour) + " " + Num(width));
    return fake::Rec().nextHandle++;
}

void DrawLine(DeviceHandle, PenHandle p, int x0, int y0, int x1, int y1) {
    fake::Rec().draws.push_back("DrawLine " + Num(p) + " " + Num(x0) + " " + Num(y0) + " " + Num(x1) + " " +
                                Num(y1));
}

// The options dialog
int RunOptionsDialog(WindowHandle, OptionTexts& fields, const OptionsCheck& check) {
    fake::Recorder& r = fake::Rec();
    r.optionsDialogs.push_back(fields);
    Call("RunOptionsDialog");
    // Works on a copy, so fields change only when an answer passes the check.
    OptionTexts shown = fields;
    while (!r.optionsAnswers.empty()) {
        const fake::OptionsAnswer answer = r.optionsAnswers.front();
        r.optionsAnswers.pop_front();
        if (answer.result != 1) return 2;
        // Changes pile up as in a dialog left open: text from a refused answer is still there when
        // the next one is applied.
        for (const auto& [field, text] : answer.set) shown[static_cast<std::size_t>(field)] = text;
        const OptionProblem problem = check(shown);
        if (problem.field == OPTION_NONE) {
            fields = shown;
            return 1;
        }
        // A refused answer is noted and the next one tried; when the queue runs out the dialog
        // counts as cancelled.
        r.optionProblems.push_back(problem);
    }
    return 2;
}

// The scroll bar
void SetScrollBar(WindowHandle, const ScrollBarState& state) {
    fake::Rec().scrollBar = state;
    // The state holds just the latest call, so the count shows whether the bar was told again with
    // the same values.
    ++fake::Rec().scrollBarTold;
}

}  // namespace plat
