// What the platform watches each of the connection's sockets for.
#include "net/SocketWatches.h"

// Keeps one record per descriptor and turns it into the mask the platform watches. WatchConnect
// starts a record that waits for writability alone. What WatchReads and WatchWrites ask for before
// Connected is only recorded, and Connected then applies it. After Forget those three calls do
// nothing for that descriptor until the next WatchConnect.
SocketWatches::SocketWatches(const plat::WindowHandle& windowHandle) : window(windowHandle) {}

// Once connected: readability unless reads are held, and writability while bytes wait.
void SocketWatches::Rewatch(int fd, const Watch& w) {
    // Reads held and nothing to send give a mask of 0; the record stays, so Watched still holds.
    if (w.connected) plat::WatchSocket(window, fd, (w.reads ? plat::WATCH_READ : 0) | (w.writes ? plat::WATCH_WRITE : 0));
}

int SocketWatches::WatchConnect(int fd) {
    // A fresh record, so that held reads or waiting writes of an earlier socket with the same
    // number do not carry over.
    watches[fd] = Watch{};
    if (plat::WatchSocket(window, fd, plat::WATCH_WRITE)) return 1;
    watches.erase(fd);
    return 0;
}

void SocketWatches::Connected(int fd) {
    const auto it = watches.find(fd);
    if (it == watches.end()) return;
    it->second.connected = true;
    Rewatch(fd, it->second);
}

void SocketWatches::WatchWrites(int fd, bool on) {
    const auto it = watches.find(fd);
    if (it == watches.end() || it->second.writes == on) return;
    it->second.writes = on;
    Rewatch(fd, it->second);
}

void SocketWatches::WatchReads(int fd, bool on) {
    const auto it = watches.find(fd);
    if (it == watches.end() || it->second.reads == on) return;
    it->second.reads = on;
    Rewatch(fd, it->second);
}

void SocketWatches::Forget(int fd) {
    watches.erase(fd);
    plat::UnwatchSocket(fd);
}

bool SocketWatches::Watched(int fd) const { return watches.count(fd) > 0; }

bool SocketWatches::Connecting(int fd) const {
    const auto it = watches.find(fd);
    return it != watches.end() && !it->second.connected;
}
