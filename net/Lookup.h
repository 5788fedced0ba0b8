// Name lookups on one worker thread of their own, so that a slow lookup never holds up the window.
//
// The user-interface thread asks; the worker answers through plat::PostLookupDone, and the
// user-interface thread takes the answer with TakeLookup. Each request carries a number: an answer
// whose number is no longer the one awaited has been overtaken and is dropped by its taker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/Sockets.h"
#include "base/Platform.h"

struct LookupAnswer {
    std::uint32_t request = 0;
    std::vector<SocketAddress> addresses;  // empty: not found
};

// Starts the lookup of name at port; the answer comes as one plat::PostLookupDone(window).
void StartLookup(plat::WindowHandle window, std::uint32_t request, const std::string& name, int port);
// The answers that came, oldest first, and taken away.
std::vector<LookupAnswer> TakeLookups();
