// A host on the far end of a socket pair whose near end, non-blocking as a connected socket is, becomes
// the application's socket: for tests that need a host but no connect. At the end of its scope the
// application's socket is given back and both ends are closed.
#pragma once

#include "net/Sockets.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"

struct PairedHost {
    PairedHost() {
        made = SocketPair(near, far);
        if (!made) return;
        MakeNonBlocking(near);
        pApp->connection.AttachSocket(near);
    }
    ~PairedHost() {
        if (!made) return;
        pApp->connection.telnet.Detach();
        CloseSocket(near);
        CloseSocket(far);
    }
    PairedHost(const PairedHost&) = delete;
    PairedHost& operator=(const PairedHost&) = delete;

    bool made = false;  // false when the system refused the pair
    int near = NO_SOCKET;
    int far = NO_SOCKET;  // the host's end
};
