// The scenario's host: the far end of a socket pair whose near end the application holds as its socket.
#pragma once

#include <cstddef>
#include <string>

class HostLink {
public:
    HostLink() = default;
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // At start: the application's socket becomes the near end, whatever it held (a real socket that
    // the first connect made is closed).
    void Attach();
    // After an event: the connect attempts under way, or a new real socket, are replaced by a fresh
    // pair; no socket (after a disconnect) stays as it is.
    void Follow();
    // One host read per 2048 bytes: the bytes go to the far end, then the read notification.
    void Deliver(const std::string& bytes);
    // Everything the application sent since the last call.
    std::string TakeSent();

private:
    bool MakePair();
    bool IsNearEnd(int s) const;
    void Drain();
    void Close();

    int nearFd = -1;
    int farFd = -1;
    std::string nearIdentity;
    std::string sent;
};
