// The connection alone over a link in memory: every end told once and in order, with what was not sent
// still counted, the link closed or kept and a reconnect due or not; and the decision on a host's
// certificate, asked with the link's reads held, stored when the user trusts it always.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/connection_fixture.h"

namespace {

using Told = std::vector<std::string>;

struct EndCase {
    const char* what;
    void (*end)(Connection& c);
    const char* title;  // of the state the end leaves, before a reconnect's wait
    bool linkClosed;    // closed here; else kept until Disconnect
    bool reconnects;
};

const EndCase END_CASES[] = {
    {"the host's close", [](Connection& c) { c.LinkEnded({LinkEnd::Closed}); }, "pelorin - myhost:23 (closed)", false, true},
    {"a reset", [](Connection& c) { c.LinkEnded({LinkEnd::Reset}); }, "pelorin - myhost:23 (reset)", false, true},
    {"a failure", [](Connection& c) { c.LinkEnded({LinkEnd::Failed, 32}); }, "pelorin - myhost:23 (failed)", false, true},
    {"a TLS failure", [](Connection& c) { c.LinkEnded({LinkEnd::TlsFailed, 0, "bad record mac"}); },
     "pelorin - myhost:23 (failed)", true, true},
    {"a changed certificate", [](Connection& c) { c.LinkEnded({LinkEnd::CertificateChanged}); },
     "pelorin - myhost:23 (certificate changed)", true, false},
    {"replies left unread", [](Connection& c) { c.RepliesUnread(); }, "pelorin - myhost:23 (closed)", true, false},
    {"Disconnect", [](Connection& c) { c.Disconnect(); }, "pelorin", true, false},
};

// Bytes that wait for a host that reads nothing are still counted when the end is told, and dropped
// after it; nothing can be sent until the next connect.
TEST_F(ConnectionTest, EveryEndIsToldOnceInOrder) {
    settings.autoReconnect = true;
    for (const EndCase& c : END_CASES) {
        SCOPED_TRACE(c.what);
        peer = MemoryPeer();
        ConnectInMemory();
        peer.room = 0;
        Send("typed");
        connection.telnet.HoldReads(true);  // as while replies wait unread
        c.end(connection);
        Told expected = {"ending 5", "ended", std::string("title ") + c.title};
        if (c.reconnects) expected.push_back("title pelorin - myhost:23 (reconnecting in 1 s)");
        expected.push_back("repaint");
        EXPECT_EQ(told.Take(), expected);
        EXPECT_EQ(peer.closed, c.linkClosed);
        EXPECT_EQ(Running(TIMER_RECONNECT), c.reconnects);
        EXPECT_EQ(connection.connected, 0);
        EXPECT_EQ(connection.Queued(), 0u);
        EXPECT_FALSE(connection.CanSend());
        EXPECT_FALSE(connection.telnet.ReadsHeld());
        connection.Disconnect();
        told.Take();
    }
}

// A session over TLS whose handshake just ended: what it found of the certificate, with the
// fingerprint fp.
TlsOutcome Outcome(CertFault fault, const std::string& fp) {
    TlsOutcome o;
    o.version = "TLS 1.3";
    o.cipher = "TLS_AES_128_GCM_SHA256";
    o.fault = fault;
    o.faultText = fault == CertFault::None ? "" : "self-signed certificate";
    o.certificate = {"CN=myhost", "CN=myhost", "2026-01-01", "2027-01-01", fp, "myhost"};
    return o;
}

const std::string FP_A = "SHA256:" + std::string(64, 'a');
const std::string FP_B = "SHA256:" + std::string(64, 'b');

// Each question and answer: whether the box is asked (and which), whether the session goes on, and the
// certificate stored for the host after it. Until the answer the link's reads stay held and nothing
// is read; an answer that does not trust ends the attempt for good, with no reconnect.
TEST_F(ConnectionTest, TheCertificatesDecisionAsksWithReadsHeld) {
    struct Case {
        const char* what;
        CertFault fault;
        std::string pinned;
        TrustChoice answer;
        int boxes;  // 0 none, 1 unverified, 2 changed
        bool goesOn;
        std::string storedAfter;
    };
    const Case cases[] = {
        {"verified", CertFault::None, "", TrustChoice::Cancel, 0, true, ""},
        {"the one stored", CertFault::SelfSigned, FP_A, TrustChoice::Cancel, 0, true, FP_A},
        {"unverified, once", CertFault::SelfSigned, "", TrustChoice::Once, 1, true, ""},
        {"unverified, always", CertFault::SelfSigned, "", TrustChoice::Always, 1, true, FP_A},
        {"unverified, cancel", CertFault::SelfSigned, "", TrustChoice::Cancel, 1, false, ""},
        {"another one stored, replace", CertFault::None, FP_B, TrustChoice::Replace, 2, true, FP_A},
        {"another one stored, cancel", CertFault::None, FP_B, TrustChoice::Cancel, 2, false, FP_B},
        {"another one stored, once is no answer", CertFault::None, FP_B, TrustChoice::Once, 2, false, FP_B},
    };
    settings.autoReconnect = true;
    connection.secure = true;
    const std::string key = PinKey("myhost", 23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.certificates.clear();
        if (!c.pinned.empty()) settings.certificates[key] = c.pinned;
        told.boxes.clear();
        told.answer = c.answer;
        peer = MemoryPeer();
        peer.events = &connection;
        connection.telnet.Attach(std::make_unique<MemoryLink>(peer));
        peer.toSession = "host's first bytes";
        bool heldWhileAsked = false;
        told.whileDeciding = [&] {
            connection.OnSocketEvent(SN_READ, 0);  // what the modal box lets through is dropped
            heldWhileAsked = !peer.wantReads && connection.deciding && told.data.empty();
        };
        connection.LinkSecured(Outcome(c.fault, FP_A));
        ASSERT_EQ(static_cast<int>(told.boxes.size()), c.boxes ? 1 : 0);
        if (c.boxes) {
            EXPECT_EQ(told.boxes[0].changed, c.boxes == 2);
            EXPECT_FALSE(told.boxes[0].sentence.empty());
            EXPECT_TRUE(heldWhileAsked);
        }
        EXPECT_FALSE(connection.deciding);
        EXPECT_EQ(settings.PinnedCertificate(key), c.storedAfter);
        EXPECT_EQ(connection.connected, c.goesOn ? 1 : 0);
        if (c.goesOn) {
            EXPECT_TRUE(peer.wantReads);
            EXPECT_EQ(Status(), "Connected to myhost port 23, TLS 1.3");
            EXPECT_EQ(told.Take().back(), "connected");
        } else {
            EXPECT_TRUE(peer.closed);
            EXPECT_EQ(connection.link.state, LinkState::Untrusted);
            EXPECT_FALSE(Running(TIMER_RECONNECT));
            EXPECT_EQ(told.Take(), (Told{"ending 0", "ended", "title pelorin - myhost:23 (TLS) (not trusted)", "repaint"}));
        }
        connection.Disconnect();
        told.Take();
    }
}

}  // namespace
