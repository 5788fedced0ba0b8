// The host's socket address, as the connection builds it from the host name and port.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

// Dotted IPv4 (inet_addr's forms) first, else the first IPv4 address of a name lookup; the port is
// the low 16 bits of port. Returns 1 with addr filled, or 0 when the name cannot be resolved
// (addr untouched).
int HostAddress(const std::string& name, std::int32_t port, sockaddr_in& addr);
