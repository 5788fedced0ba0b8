// The platform's readiness of a watched socket, and the connection it reaches: each connection joins
// as it is made and leaves as it goes, and the last to join of those left is reached (the program has
// one; a test may make one of its own beside the application's).
#pragma once

class Connection;

// Called by the platform for a watched descriptor (see plat::WatchSocket); ready holds the
// plat::SocketWatch bits that are ready. Without a connection the descriptor is no longer watched.
void SocketReady(int fd, int ready);
// Whether the link of the session's socket fd holds bytes it has read ahead while its reads go on:
// the platform then goes on calling SocketReady(fd, WATCH_READ) as if fd were readable, since the
// socket itself may be empty.
bool BytesWaitInLink(int fd);

void JoinReadiness(Connection& connection);
void LeaveReadiness(Connection& connection);
