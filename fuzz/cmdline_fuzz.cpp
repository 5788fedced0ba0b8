// Fuzz target for the command line read at window creation: the input is the program's arguments,
// parted by NUL bytes as the system hands them over (so that no argument holds one), joined as the
// program joins them; the outcome (usage box, host, port, TLS, debug level, macro, session log,
// timers, connection attempt) must be what a small reference parser of the command-line rules says.
//
// A session log's file is made inside the private folder: before the run, every value of a -l switch
// has its slashes turned into underscores and the folder put in front of it.
//
// No name lookup and no connection leaves the process: this program defines getaddrinfo and connect
// itself, which takes precedence over the C library for every call from the linked-in program code.
// A lookup always fails (the reading of a numeric address is left to the C library's own) and the
// connect only records its address and reports a connection under way, so nothing is ever sent
// anywhere, not even to the loopback address. A check at the first input makes sure the replacements
// are the ones in effect. The lookup runs on the program's worker thread: its answer is awaited.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <mutex>

#include <cerrno>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "base/DebugLog.h"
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
    sockaddr_in6 address{};  // the last connect's, of either family
};

// Lookups come from the worker thread.
std::mutex netLock;

NetCalls& Net() {
    static NetCalls calls;
    return calls;
}

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

int RealGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    static const auto real = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    if (hints && (hints->ai_flags & AI_NUMERICHOST)) return RealGetAddrInfo(node, service, hints, res);
    std::lock_guard<std::mutex> hold(netLock);
    ++Net().lookups;
    Net().lookedUp = node ? node : "";
    if (res) *res = nullptr;
    return EAI_NONAME;
}

extern "C" int connect(int, const sockaddr* addr, socklen_t len) {
    std::lock_guard<std::mutex> hold(netLock);
    ++Net().connects;
    if (addr && len <= sizeof(sockaddr_in6)) std::memcpy(&Net().address, addr, len);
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
    bool secure = false;  // -s
    int level = 0;
    std::string macro;
    std::string log;  // the session log's file
    bool answered = false;  // "--help", "-h" or "--version": answered on the terminal, nothing else done
};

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
    for (const std::string& t : tokens)
        if (t == "--help" || t == "-h" || t == "--version") e.answered = true;
    if (e.answered) return e;
    int positional = 0;
    bool portGiven = false;
    for (const std::string& t : tokens) {
        if (t[0] == '-') {
            const std::size_t colon = t.find(':');
            const std::string sw = t.substr(0, colon);
            const std::string value = colon == std::string::npos ? "" : t.substr(colon + 1);
            if (sw == "-d")
                e.level = ReadNumber(value);
            else if (sw == "-m")
                e.macro = value;
            else if (sw == "-l")
                e.log = value;
            else if (t == "-s")
                e.secure = true;
            else
                e.error = true;
        } else if (++positional == 1) {
            // An IPv6 literal may stand in brackets; they are not part of the host.
            const bool bracketed = t.size() >= 2 && t.front() == '[' && t.back() == ']';
            e.host = bracketed ? t.substr(1, t.size() - 2) : t;
        } else if (positional == 2) {
            e.port = ReadNumber(t);
            portGiven = true;
        }
    }
    // TLS has a port of its own, unless one is given.
    if (e.secure && !portGiven) e.port = 992;
    // A port outside 1 to 65535 rejects the line: no connection is tried.
    if (portGiven && (e.port < 1 || e.port > 65535)) e.error = true;
    return e;
}

// The command line with the file of every -l switch moved into the private folder; blanks stay as
// they are, so the tokens stay the same tokens.
std::string Confined(const std::string& line) {
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            out += line[i++];
            continue;
        }
        const std::size_t end = std::min(line.find(' ', i), line.size());
        std::string token = line.substr(i, end - i);
        if (token.compare(0, 3, "-l:") == 0 && token.size() > 3) {
            std::string file = token.substr(3);
            for (char& c : file)
                if (c == '/') c = '_';
            token = "-l:" + fuzzsupport::Get().dir + "/log-" + file;
        }
        out += token;
        i = end;
    }
    return out;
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

// A numeric IPv6 address as the system reads one: with a colon, without brackets.
bool NumericV6(const std::string& host, sockaddr_in6& address) {
    if (host.find(':') == std::string::npos || host.find('[') != std::string::npos) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (RealGetAddrInfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    return true;
}

void CheckConnection(const Expected& e) {
    const NetCalls& n = Net();
    if (e.error || e.host.empty()) {
        Require(n.lookups == 0 && n.connects == 0, "a connection attempt that should not be");
        return;
    }
    const in_addr_t ip = inet_addr(e.host.c_str());
    sockaddr_in6 v6{};
    if (ip == INADDR_NONE && !NumericV6(e.host, v6)) {
        Require(n.lookups == 1 && n.lookedUp == e.host, "the host name is not looked up");
        Require(n.connects == 0, "a connect without an address");
        return;
    }
    Require(n.lookups == 0, "a numeric address looked up");
    Require(n.connects == 1, "no connect to a numeric address");
    if (ip != INADDR_NONE) {
        sockaddr_in v4{};
        std::memcpy(&v4, &n.address, sizeof v4);
        Require(v4.sin_family == AF_INET && v4.sin_addr.s_addr == ip, "connect to the wrong address");
        Require(ntohs(v4.sin_port) == static_cast<unsigned>(e.port), "connect to the wrong port");
        return;
    }
    Require(n.address.sin6_family == AF_INET6 &&
                std::memcmp(&n.address.sin6_addr, &v6.sin6_addr, sizeof v6.sin6_addr) == 0 &&
                n.address.sin6_scope_id == v6.sin6_scope_id,
            "connect to the wrong IPv6 address");
    Require(ntohs(n.address.sin6_port) == static_cast<unsigned>(e.port), "connect to the wrong port");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StartOnce();
    fake::FreshApp();
    fake::Rec().appDataFolder = fuzzsupport::Get().config;
    fake::App().Init();
    {
        std::lock_guard<std::mutex> hold(netLock);
        Net() = NetCalls();
    }
    debugLog.level = 0;
    std::vector<std::string> arguments{"pelorin"};
    arguments.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    const std::string line = Confined(JoinArguments(static_cast<int>(argv.size()), argv.data()));
    fake::App().commandLine = line;
    const int result = fake::App().OnCreate(fake::MainWindow());
    if (fake::App().connection.awaitedLookup != 0) Require(fake::DeliverLookup(10000), "no answer from the lookup");
    const Expected e = Reference(line);
    const fake::Recorder& r = fake::Rec();
    Require(result == (e.error || e.answered ? 1 : 0), "OnCreate's result");
    // A log's file that cannot be opened (a name too long, say) is told in a box of its own; a name
    // with fields waits for its connection, unopened.
    const bool logWanted = !e.error && !e.log.empty();
    const bool logBox = logWanted && !fake::App().sessionLog.On();
    Require(r.boxes.size() == (e.error || logBox ? 1u : 0u), "usage box or log box shown or not");
    Require(logWanted || !fake::App().sessionLog.On(), "a session log that should not be");
    Require(fake::App().sessionLog.Awaiting() == (logWanted && HasLogFields(e.log)), "a name with fields opened early");
    Require(!fake::App().sessionLog.Begun(), "a session log begun without a connection");
    if (logBox) Require(r.boxes[0].caption == "pelorin - session log", "the session log's box");
    if (e.answered) {
        Require(!r.printedOut.empty() && r.quitCodes == std::vector<int>{0}, "the answer and exit code 0");
        Require(r.timers.empty(), "a timer after an answer");
    } else if (e.error) {
        Require(r.boxes[0].caption == "pelorin command line error" && r.boxes[0].style == plat::BOX_USAGE,
                "the usage box");
        Require(r.quitCodes == std::vector<int>{1}, "exit code 1 after the usage box");
        Require(r.timers.empty(), "a timer after a command-line error");
    } else {
        Require(r.quitCodes.empty(), "quit without an error");
        Require(r.timers.count(TIMER_BLINK) == 1, "no blink timer");
        const bool macro = !MacroFor(e.macro).empty();
        Require(r.timers.count(TIMER_MACRO) == (macro ? 1u : 0u), "macro timer");
        Require(fake::App().sending.macroText == MacroFor(e.macro), "macro text");
    }
    Require(fake::App().connection.hostName == e.host, "hostName");
    Require(fake::App().connection.hostPort == e.port, "hostPort");
    Require(fake::App().connection.secure == e.secure, "TLS or not");
    Require(debugLog.level == e.level, "debug level");
    {
        std::lock_guard<std::mutex> hold(netLock);
        CheckConnection(e);
    }
    fake::App().connection.Disconnect();  // closes the socket of an attempt, so that none accumulate
    fake::App().StopSessionLog();
    if (logWanted) std::remove(e.log.c_str());
    debugLog.level = 0;
    return 0;
}
