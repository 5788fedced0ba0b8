// Turns readiness of the host socket into the connect, read and close notifications of the receive path.
#pragma once

// Called by the platform for a watched descriptor (see plat::WatchSocket).
void SocketReady(int fd);
