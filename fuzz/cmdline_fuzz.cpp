// Fuzz target for the command line read at window creation: the input is the command line, and the
// outcome (usage box, host, port, debug level, macro, timers, connection attempt) must be what a
// small reference parser of the command-line rules says.
//
// No name lookup and no connection leaves the process: this program defines getaddrinfo and connect
// itself, which takes precedence over the C library for every call from the linked-in program code.
// The lookup always fails and the connect only records its address and reports a connection under
// way, so nothing is ever sent anywhere, not even to the loopback address. A check at the first
// input makes sure the replacements are the ones in effect.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"

namespace {

using fuzzsupport::Fail;
using fuzzsupport::ReadNumber;
using fuzzsupport::Require;

struct NetCalls {
    int lookups = 0;
    std::string lookedUp;
    int connects = 0;
    sockaddr_in address{};
};

NetCalls& Net() {
    static NetCalls calls;
    return calls;
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char*, const addrinfo*, addrinfo** res) {
    ++Net().lookups;
    Net().lookedUp = node ? node : "";
    if (res) *res = nullptr;
    return EAI_NONAME;
}

extern "C" int connect(int, const sockaddr* addr, socklen_t len) {
    ++Net().connects;
    if (addr && addr->sa_family == AF_INET && len >= sizeof(sockaddr_in))
        std::memcpy(&Net().address, addr, sizeof(sockaddr_in));
    errno = EINPROGRESS;
    return -1;
}

namespace {

// The settings file of the run: two macros, so that -m can find one.
const char* const SETTINGS = "[Macros]\nlogin=me\\r\nEmpty=\n";
const char* const LOGIN_TEXT = "me\\r";

// The replacements above are the ones the program's code reaches.
void CheckNoNetwork() {
    addrinfo* res = nullptr;
    const int before = Net().lookups;
    Require(::getaddrinfo("pelorin.invalid", nullptr, nullptr, &res) == EAI_NONAME && Net().lookups == before + 1,
            "the name lookup is not the fuzzer's own");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int connectsBefore = Net().connects;
    Require(::connect(-1, reinterpret_cast<sockaddr*>(&a), sizeof a) == -1 && Net().connects == connectsBefore + 1,
            "connect is not the fuzzer's own");
    Net() = NetCalls();
}

struct Expected {
    bool error = false;
    std::string host;
    int port = 23;
    int level = 0;
    std::string macro;
};

// The C string a NUL byte would end: the debug level and the port are read from C strings.
std::string CText(const std::string& s) { return s.substr(0, s.find('\0')); }

Expected Reference(const std::string& line) {
    Expected e;
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line + ' ') {
        if (c != ' ') {
            token += c;
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    int positional = 0;
    for (const std::string& t : tokens) {
        if (t[0] == '-') {
            const std::size_t colon = t.find(':');
            const std::string sw = t.substr(0, colon);
            const std::string value = colon == std::string::npos ? "" : t.substr(colon + 1);
            if (sw == "-d")
                e.level = ReadNumber(CText(value));
            else if (sw == "-m")
                e.macro = value;
            else
                e.error = true;
        } else if (++positional == 1) {
            e.host = t;
        } else if (positional == 2) {
            e.port = ReadNumber(CText(t));
        }
    }
    return e;
}

std::string MacroFor(const std::string& name) {
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == "login" ? LOGIN_TEXT : "";
}

void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    CheckNoNetwork();
    std::ofstream(fuzzsupport::Get().config + "/pelorin.ini", std::ios::binary) << SETTINGS;
}

void CheckConnection(const Expected& e) {
    const NetCalls& n = Net();
    if (e.error || e.host.empty()) {
        Require(n.lookups == 0 && n.connects == 0, "a connection attempt that should not be");
        return;
    }
    const in_addr_t ip = inet_addr(e.host.c_str());
    if (ip == INADDR_NONE) {
        Require(n.lookups == 1 && n.lookedUp == CText(e.host), "the host name is not looked up");
        Require(n.connects == 0, "a connect without an address");
        return;
    }
    Require(n.lookups == 0, "a dotted address looked up");
    Require(n.connects == 1, "no connect to a dotted address");
    Require(n.address.sin_addr.s_addr == ip, "connect to the wrong address");
    Require(ntohs(n.address.sin_port) == (static_cast<unsigned>(e.port) & 0xFFFF), "connect to the wrong port");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StartOnce();
    fake::ResetApp();
    fake::Rec().appDataFolder = fuzzsupport::Get().config;
    theApp.Init();
    Net() = NetCalls();
    debugLog.level = 0;
    const std::string line(reinterpret_cast<const char*>(data), size);
    theApp.commandLine = line;
    const int result = theApp.OnCreate(fake::MainWindow());
    const Expected e = Reference(line);
    const fake::Recorder& r = fake::Rec();
    Require(result == (e.error ? 1 : 0), "OnCreate's result");
    Require(r.boxes.size() == (e.error ? 1u : 0u), "usage box shown or not");
    if (e.error) {
        Require(r.boxes[0].caption == "pelorin command line error" && r.boxes[0].style == plat::BOX_USAGE,
                "the usage box");
        Require(r.quitCodes == std::vector<int>{1}, "exit code 1 after the usage box");
        Require(r.timers.empty(), "a timer after a command-line error");
    } else {
        Require(r.quitCodes.empty(), "quit without an error");
        Require(r.timers.count(TIMER_BLINK) == 1, "no blink timer");
        const bool macro = !MacroFor(e.macro).empty();
        Require(r.timers.count(TIMER_MACRO) == (macro ? 1u : 0u), "macro timer");
        Require(theApp.macroText == MacroFor(e.macro), "macro text");
    }
    Require(theApp.hostName == e.host, "hostName");
    Require(theApp.hostPort == e.port, "hostPort");
    Require(debugLog.level == e.level, "debug level");
    CheckConnection(e);
    theApp.Disconnect();  // closes the socket of an attempt, so that none accumulate
    debugLog.level = 0;
    return 0;
}
