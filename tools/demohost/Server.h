// The demo host's network side: a poll() loop serving many sessions on one listening socket.
#pragma once

#include "Session.h"

#include <memory>
#include <vector>

namespace demohost {

// Serves telnet sessions on the non-blocking listening socket `listenFd` until `stopFd` turns
// readable. Sockets are non-blocking; a session whose output queue overflows is dropped.
class Server {
public:
    static constexpr std::size_t kMaxSessions = 100;

    Server(int listenFd, int stopFd, int busyMs = 0);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Runs the loop; returns when a stop was asked for, after telling and closing every session.
    void Run();

private:
    struct Conn {
        int fd;
        Session session;
    };

    void Accept();
    bool Serve(Conn& conn, short revents);
    bool Read(Conn& conn);
    bool Write(Conn& conn);
    void Close(Conn& conn);
    void Shutdown();

    int listenFd;
    int stopFd;
    int busyMs;  // each session's work after a line
    std::vector<std::unique_ptr<Conn>> conns;
};

}  // namespace demohost
