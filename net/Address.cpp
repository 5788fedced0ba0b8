// Host and port texts: the port's range and the forms of a host with or without a port.
#include "net/Address.h"

#include "settings/AppSettings.h"

const char* const PORT_RANGE_TEXT = "Port must be a number from 1 to 65535";

bool ValidPort(long long port) { return port >= PORT_MIN && port <= PORT_MAX; }

// One colon parts a host from its port; two or more make a bare IPv6 address, which takes none.
bool SplitHostPort(const std::string& text, std::string& host, int& port) {
    port = 0;
    std::string portText;
    bool hasPort = false;
    if (!text.empty() && text[0] == '[' && text.find(']') != std::string::npos) {
        const std::size_t close = text.find(']');
        host = text.substr(1, close - 1);
        hasPort = close + 1 < text.size() && text[close + 1] == ':';
        if (hasPort) portText = text.substr(close + 2);
    } else if (const std::size_t colon = text.find(':');
               colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        hasPort = true;
    } else {
        host = text;
    }
    if (!hasPort) return true;
    port = atoiText(portText.c_str());
    return ValidPort(port);
}

std::string Unbracketed(const std::string& text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') return text.substr(1, text.size() - 2);
    return text;
}
