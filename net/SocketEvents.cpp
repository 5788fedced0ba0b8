// Socket readiness to notifications. (to be built)
#include "net/SocketEvents.h"
void SocketReady(int) {}
