// The platform's watch of the connection's sockets: for each socket whose connect has started, what it
// is watched for. While the connect is under way its writability is the outcome; once connected, its
// readability unless reads are held, and its writability while bytes wait to be sent.
#pragma once

#include <map>

#include "base/Platform.h"

class SocketWatches {
public:
    explicit SocketWatches(const plat::WindowHandle& window);
    SocketWatches(const SocketWatches&) = delete;
    SocketWatches& operator=(const SocketWatches&) = delete;

    // The connect on fd is about to start: watches fd, whose next writability is the connect's
    // outcome. Returns 0 when the platform cannot watch it.
    int WatchConnect(int fd);
    void Connected(int fd);  // the connect finished well: fd is watched for reads from now on
    // Once connected, fd is watched for writability too while on is set: bytes wait to be sent.
    void WatchWrites(int fd, bool on);
    // Once connected, fd is watched for readability while on is set (the default): off holds the
    // host's bytes unread.
    void WatchReads(int fd, bool on);
    // fd is about to be closed or is given up: stops watching it and forgets it.
    void Forget(int fd);
    bool Watched(int fd) const;    // a connect was started on fd and it is not forgotten
    bool Connecting(int fd) const;  // watched, and its connect is under way

private:
    struct Watch {
        bool connected = false;  // false while the connect is under way
        bool writes = false;     // bytes are waiting to be sent
        bool reads = true;       // the host's bytes are read as they come
    };
    void Rewatch(int fd, const Watch& w);

    std::map<int, Watch> watches;  // descriptors with a connect started, by fd
    const plat::WindowHandle& window;
};
