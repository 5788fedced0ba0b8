// Turns readiness of the host socket into the connect, read and close notifications of the receive path.
#pragma once

// Called by the platform for a watched descriptor (see plat::WatchSocket).
void SocketReady(int fd);

// The connect on fd is about to start: watches fd, whose next writability is the connect's outcome.
// Returns 0 when the platform cannot watch it.
int WatchConnect(int fd);
// fd is about to be closed or is given up: stops watching it and forgets it.
void ForgetSocket(int fd);
