// The lookup worker: one thread, started with the first lookup, that answers requests in turn.
#include "net/Lookup.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Request {
    plat::WindowHandle window;
    std::uint32_t number;
    std::string name;
    int port;
};

// Shared by the two threads. Made once and never destroyed: a lookup still under way at exit must
// not find it gone.
struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Request> requests;
    std::vector<LookupAnswer> answers;
    bool started = false;
};

Worker& TheWorker() {
    static Worker* worker = new Worker;
    return *worker;
}

[[noreturn]] void Serve(Worker& w) {
    for (;;) {
        std::unique_lock<std::mutex> hold(w.lock);
        w.wake.wait(hold, [&w] { return !w.requests.empty(); });
        const Request r = w.requests.front();
        w.requests.pop_front();
        hold.unlock();
        LookupAnswer answer{r.number, LookUpHost(r.name, r.port)};
        hold.lock();
        w.answers.push_back(std::move(answer));
        hold.unlock();
        plat::PostLookupDone(r.window);
    }
}

}  // namespace

void StartLookup(plat::WindowHandle window, std::uint32_t request, const std::string& name, int port) {
    Worker& w = TheWorker();
    std::lock_guard<std::mutex> hold(w.lock);
    w.requests.push_back(Request{window, request, name, port});
    if (!w.started) {
        w.started = true;
        std::thread([&w] { Serve(w); }).detach();
    }
    w.wake.notify_one();
}

std::vector<LookupAnswer> TakeLookups() {
    Worker& w = TheWorker();
    std::lock_guard<std::mutex> hold(w.lock);
    std::vector<LookupAnswer> out;
    out.swap(w.answers);
    return out;
}
