// The TLS side of the connection: the handshake started on the connected socket, the decision on the
// host's certificate and the TLS failures in words.
#include "settings/SettingsFile.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

// The text of CAFile, the extra authorities, read whole through the file opener: empty, and logged,
// when the file is missing or cannot be read.
std::string ReadAuthorities(const std::string& path) {
    if (path.empty()) return {};
    FileContents contents;
    std::string reason;
    if (!ReadFileContents(path, contents, reason) || !contents.exists) {
        LogPrintf("CAFile %s: %s", path.c_str(), reason.empty() ? "not found" : reason.c_str());
        return {};
    }
    return contents.text;
}

const char* FaultWords(const TlsOutcome& o) { return o.fault == CertFault::None ? "verified" : o.faultText.c_str(); }

}  // namespace

void PelorinApp::StartTls(int socket) {
    std::string why;
    std::unique_ptr<Link> tls = MakeTlsLink(socket, TlsConfig{hostName, ReadAuthorities(settings.caFile)}, why);
    if (!tls) {
        CloseSocket(socket);
        Ended(LinkState::TlsFailed, 0, why);
        return;
    }
    LogPrintf("TLS handshake with %s port %d", hostName.c_str(), hostPort);
    telnet.Attach(std::move(tls));
    handshaking = true;
    plat::StartTimer(hwnd, TIMER_HANDSHAKE, settings.connectTimeout * SECOND);
}

// A host that takes the connection but does not finish the handshake (a silent one, or one that waits
// for the client's telnet bytes) is given up after the connect's own time limit.
void PelorinApp::HandshakeTimedOut() {
    const bool pending = handshaking;
    EndHandshake();
    if (!pending) return;
    Ended(LinkState::TimedOut, TimedOutError());
    telnet.CloseLink();
}

void PelorinApp::EndHandshake() {
    handshaking = false;
    plat::StopTimer(hwnd, TIMER_HANDSHAKE);
}

// From the end of the handshake until the user decides, the link's reads stay held and what was typed
// waits: no byte of the host is read or filtered and none is sent. A certificate the user does not
// trust ends the attempt without a reconnect.
void PelorinApp::LinkSecured(const TlsOutcome& outcome) {
    EndHandshake();
    LogPrintf("TLS: %s, %s, certificate %s (%s)", outcome.version.c_str(), outcome.cipher.c_str(), FaultWords(outcome),
              outcome.certificate.fingerprint.c_str());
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
        StopReconnect();
        SetLink(LinkState::Untrusted);
        Repaint();
        return;
    }
    tlsVersion = outcome.version;
    LinkConnected();
}

// The box is modal: the notifications it lets through meanwhile are dropped, and the held reads tell
// again of what waits once they resume.
TrustChoice PelorinApp::AskTrust(const TrustBox& box) {
    deciding = true;
    const int answer = plat::AskCertificate(hwnd, box.changed, box.sentence, box.details);
    deciding = false;
    switch (answer) {
    case plat::CERT_ONCE: return TrustChoice::Once;
    case plat::CERT_ALWAYS: return TrustChoice::Always;
    case plat::CERT_REPLACE: return TrustChoice::Replace;
    default: return TrustChoice::Cancel;
    }
}

// The end stops the handshake's timer with the connection's others.
void PelorinApp::LinkTlsFailed(const std::string& reason) {
    LogPrintf("TLS: %s", reason.c_str());
    Ended(connected ? LinkState::Broken : LinkState::TlsFailed, 0, reason);
    telnet.CloseLink();
}
