// The plain TCP socket as the session's link: reads, writes and the platform's watch of one socket; the
// TLS links build on it.
#pragma once

#include "net/Link.h"

class SocketLink : public Link {
public:
    explicit SocketLink(int socket);  // the socket stays open when the link is dropped without Close
    int Read(std::uint8_t* buffer, int n) override;
    int Write(const std::uint8_t* data, int n) override;
    void WantWrites(bool on) override;
    void WantReads(bool on) override;
    void Close() override;
    void KeepAlive(int seconds) override;
    int Socket() const override;

protected:
    int sock;
};
