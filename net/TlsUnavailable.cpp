// The Windows program has no TLS link yet: a TLS connect fails in words instead of going out in clear.
#ifdef _WIN32

#include "net/TlsLink.h"

std::unique_ptr<Link> MakeTlsLink(int, const TlsConfig&, std::string& why) {
    why = "This program cannot connect over TLS yet";
    return nullptr;
}

#endif
