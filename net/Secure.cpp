// The TLS side of the connection: the handshake started on the connected socket with CAFile's
// authorities (read again only when the file changed), and the decision on the host's certificate.
#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/DebugLog.h"
#include "base/Files.h"
#include "base/Timers.h"
#include "net/Connection.h"

namespace {

constexpr long long CA_FILE_LIMIT = 16LL * 1024 * 1024;  // the largest CAFile that is read

std::string WholeText(std::FILE* f, bool& ok) {
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    ok = !std::ferror(f);
    return text;
}

}  // namespace

// The authorities of CAFile, read through the file opener only when the file's size or time changed
// since it was last read: every block of it, a damaged one logged and passed over. A file that is
// missing, cannot be read or is larger than the limit gives none, and says so in the log.
std::shared_ptr<const TlsAuthorities> Connection::ReadAuthorities(const std::string& path) {
    CaFileRead& last = caFileRead;
    if (path.empty()) return nullptr;
    std::string reason;
    std::FILE* f = OpenFileAs(path, FileMode::Read, FileLinks::Follow, reason);
    FileStamp stamp;
    if (!f || !StampOf(f, stamp)) {
        const bool missing = !f && errno == ENOENT;
        if (f) std::fclose(f);
        LogPrintf("CAFile %s: %s", path.c_str(), missing ? "not found" : reason.empty() ? "cannot be read" : reason.c_str());
        last = CaFileRead{};
        return nullptr;
    }
    if (last.path == path && last.stamp == stamp) {
        std::fclose(f);
        return last.authorities;
    }
    last = CaFileRead{path, stamp, nullptr};
    if (stamp.size > CA_FILE_LIMIT) {
        std::fclose(f);
        LogPrintf("CAFile %s: larger than 16 MiB, not read", path.c_str());
        return nullptr;
    }
    bool ok = false;
    const std::string text = WholeText(f, ok);
    std::fclose(f);
    if (!ok) {
        LogPrintf("CAFile %s: cannot be read", path.c_str());
        last = CaFileRead{};
        return nullptr;
    }
    std::vector<PemBlock> blocks = PemCertificates(text);
    last.authorities = MakeAuthorities(blocks);
    for (const PemBlock& block : blocks)
        if (!block.fault.empty())
            LogPrintf("CAFile %s: block %d is damaged: %s", path.c_str(), block.number, block.fault.c_str());
    return last.authorities;
}

void Connection::StartTls(int socket) {
    std::string why;
    std::unique_ptr<Link> tls = MakeTlsLink(socket, watches, TlsConfig{hostName, ReadAuthorities(settings.caFile)}, why);
    if (!tls) {
        CloseSocket(socket);
        Ended(LinkState::TlsFailed, 0, why);
        return;
    }
    LogPrintf("TLS handshake with %s port %d", hostName.c_str(), hostPort);
    telnet.Attach(std::move(tls));
    handshaking = true;
    plat::StartTimer(window, TIMER_HANDSHAKE, settings.connectTimeout * SECOND);
}

// A host that takes the connection but does not finish the handshake (a silent one, or one that waits
// for the client's telnet bytes) is given up after the connect's own time limit.
void Connection::HandshakeTimedOut() {
    const bool pending = handshaking;
    EndHandshake();
    if (!pending) return;
    Ended(LinkState::TimedOut, TimedOutError());
    telnet.CloseLink();
}

void Connection::EndHandshake() {
    handshaking = false;
    plat::StopTimer(window, TIMER_HANDSHAKE);
}

// From the end of the handshake until the user decides, the link's reads stay held and what was typed
// waits: no byte of the host is read or filtered and none is sent. A certificate the user does not
// trust ends the attempt without a reconnect.
void Connection::LinkSecured(const TlsOutcome& outcome) {
    EndHandshake();
    LogPrintf("TLS: %s, %s, certificate: %s (%s)", outcome.version.c_str(), outcome.cipher.c_str(),
              OutcomeText(outcome, hostName).c_str(), outcome.certificate.fingerprint.c_str());
    const std::string key = PinKey(hostName, hostPort);
    const std::string pinned = settings.PinnedCertificate(key);
    const TrustQuestion question = QuestionFor(outcome, pinned);
    TrustChoice choice = TrustChoice::Cancel;
    if (question != TrustQuestion::None) {
        telnet.HoldReads(true);
        choice = AskTrust(BoxFor(question, outcome, hostName, pinned));
        telnet.HoldReads(false);
    }
    const TrustAction action = Decide(question, choice);
    if (question != TrustQuestion::None)
        LogPrintf("TLS: certificate %s", action.pin ? "stored" : action.connect ? "trusted once" : "not trusted");
    if (action.pin) settings.PinCertificate(key, outcome.certificate.fingerprint);
    if (!action.connect) {
        EndConnection();
        telnet.CloseLink();
        events.Ended();
        StopReconnect();
        SetLink(LinkState::Untrusted);
        events.Repaint();
        return;
    }
    tlsVersion = outcome.version;
    LinkConnected();
}

// The box is modal: the notifications it lets through meanwhile are dropped, and the held reads tell
// again of what waits once they resume.
TrustChoice Connection::AskTrust(const TrustBox& box) {
    deciding = true;
    const TrustChoice choice = events.DecideTrust(box);
    deciding = false;
    return choice;
}
