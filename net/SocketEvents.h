// Turns readiness of the host socket into the connect, read, write and close notifications of the
// receive and send paths.
#pragma once

// Called by the platform for a watched descriptor (see plat::WatchSocket); ready holds the
// plat::SocketWatch bits that are ready.
void SocketReady(int fd, int ready);

// The connect on fd is about to start: watches fd, whose next writability is the connect's outcome.
// Returns 0 when the platform cannot watch it.
int WatchConnect(int fd);
// Once connected, fd is watched for writability too while on is set: bytes wait to be sent.
void WatchWrites(int fd, bool on);
// Once connected, fd is watched for readability while on is set (the default): off holds the host's
// bytes unread.
void WatchReads(int fd, bool on);
// fd is about to be closed or is given up: stops watching it and forgets it.
void ForgetSocket(int fd);
// Whether the link of the session's socket fd holds bytes it has read ahead while its reads go on:
// the platform then goes on calling SocketReady(fd, WATCH_READ) as if fd were readable, since the
// socket itself may be empty.
bool BytesWaitInLink(int fd);
