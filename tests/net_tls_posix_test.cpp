// The TLS link against a loopback TLS host with an authority of the test's own: a trusted session both
// ways, the certificate box for each fault with nothing read or sent before the answer, the stored
// certificates, and a host that does not speak TLS.
#include <gtest/gtest.h>

#include "net/SocketEvents.h"
#include "tests/net_fixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/TlsTestHost.h"

namespace {

const std::string TTYPE_DO = Str({TN_IAC, TN_DO, TOPT_TTYPE});
const std::string TTYPE_WILL = Str({TN_IAC, TN_WILL, TOPT_TTYPE});
const std::string GREETING = TTYPE_DO + "hello\r\n";

class TlsLinkTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        home.WriteSettings("[Options]\nCAFile=" + home.dir + "/authority.pem\n");
        WriteFile(home.dir + "/authority.pem", TestAuthorityPem());
        theApp.settings.ReadSettings();
    }

    static void WriteFile(const std::string& path, const std::string& text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Connects over TLS and pumps until the connection is made or the attempt has ended.
    void ConnectTls(const std::string& host, int port) {
        theApp.secure = true;
        theApp.hostName = host;
        theApp.hostPort = port;
        ASSERT_EQ(theApp.ConnectToHost(), 1);
        fake::PumpSocketsUntil([] { return theApp.connected == 1 || theApp.link.state != LinkState::Connecting; });
    }

    // Pumps until the host's greeting has been shown.
    static bool GreetingShown() {
        return fake::PumpSocketsUntil([] { return std::string(theApp.screen, sizeof theApp.screen).find("hello") != std::string::npos; });
    }

    static std::string Sentence() {
        const auto& boxes = fake::Rec().certificateBoxes;
        return boxes.empty() ? std::string() : boxes.back().sentence;
    }
};

TEST_F(TlsLinkTest, TrustedHostCarriesOptionsAndTypedBytesBothWays) {
    TlsTestHost host({{"localhost"}, {}}, GREETING, TTYPE_WILL + "x");
    ConnectTls("localhost", host.Port());
    ASSERT_EQ(theApp.connected, 1);
    EXPECT_TRUE(fake::Rec().certificateBoxes.empty());
    EXPECT_TRUE(GreetingShown());
    theApp.SendChar('x');
    EXPECT_EQ(host.Received(), TTYPE_WILL + "x");
    const std::string port = std::to_string(host.Port());
    EXPECT_EQ(fake::Rec().title, "pelorin - localhost:" + port + " (TLS)");
    EXPECT_EQ(LinkText(theApp.link), "Connected to localhost port " + port + ", TLS 1.3");
    const std::string log = home.LogText();
    EXPECT_NE(log.find("TLS: TLS 1.3, TLS_"), std::string::npos) << log;
    EXPECT_NE(log.find("certificate verified"), std::string::npos) << log;
}

// Each certificate that does not verify stops the session at the box: while it is open nothing of the
// host is read and nothing is sent, and Cancel ends the attempt with nothing sent at all.
TEST_F(TlsLinkTest, EachFaultAsksFirstAndCancelSendsNothing) {
    struct Case {
        const char* name;
        CertRecipe recipe;
        std::string host;
        bool authority;
        std::string sentence;  // empty: the expiry's, from the certificate
    };
    const Case cases[] = {
        {"unknown authority", {{"localhost"}, {}}, "localhost", false, "No trusted authority signed this certificate"},
        {"wrong name", {{"other.example"}, {}}, "localhost", true, "The certificate is for other.example, not for localhost"},
        {"name for an IP literal", {{"localhost"}, {}}, "127.0.0.1", true, "The certificate is for localhost, not for 127.0.0.1"},
        {"wrong address", {{}, {"127.0.0.2"}}, "127.0.0.1", true, "The certificate is for 127.0.0.2, not for 127.0.0.1"},
        {"expired", {{"localhost"}, {}, -30, -2}, "localhost", true, ""},
        {"self-signed", {{"localhost"}, {}, -1, 30, true}, "localhost", true,
         "The certificate is signed by itself, not by a trusted authority"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Rec().certificateBoxes.clear();
        if (!c.authority) theApp.settings.caFile.clear();
        TlsTestHost host(c.recipe, GREETING, TTYPE_WILL);
        bool quietWhileAsked = false;
        fake::Rec().whileCertificateBox = [&] {
            fake::PumpSockets(200);  // what a modal box lets through
            quietWhileAsked = theApp.telnet.rxCount <= 0 && theApp.connected == 0;
        };
        theApp.telnet.rxCount = 0;
        ConnectTls(c.host, host.Port());
        fake::Rec().whileCertificateBox = nullptr;
        ASSERT_EQ(fake::Rec().certificateBoxes.size(), 1u);
        EXPECT_FALSE(fake::Rec().certificateBoxes[0].changed);
        EXPECT_EQ(Sentence(), c.sentence.empty() ? "The certificate expired on " + host.NotAfter() : c.sentence);
        EXPECT_NE(fake::Rec().certificateBoxes[0].details.find("SHA-256 fingerprint: " + host.Fingerprint()),
                  std::string::npos);
        EXPECT_TRUE(quietWhileAsked);
        EXPECT_EQ(host.Received(), "");
        EXPECT_TRUE(host.HandshakeDone());  // the box came after a whole handshake
        EXPECT_EQ(theApp.link.state, LinkState::Untrusted);
        EXPECT_EQ(theApp.telnet.Socket(), NO_SOCKET);
        theApp.settings.ReadSettings();
    }
}

TEST_F(TlsLinkTest, AnIpLiteralMatchesTheCertificatesAddress) {
    TlsTestHost host({{}, {"127.0.0.1"}}, GREETING, TTYPE_WILL);
    ConnectTls("127.0.0.1", host.Port());
    EXPECT_EQ(theApp.connected, 1);
    EXPECT_TRUE(fake::Rec().certificateBoxes.empty());
    EXPECT_TRUE(GreetingShown());
    EXPECT_EQ(host.Received(), TTYPE_WILL);
}

// "Connect once" goes on without storing; "Always" stores the fingerprint in the settings file, and
// the next connection to that host and port goes through unasked; another certificate there warns with
// only Cancel and Replace, and Replace stores the new one.
TEST_F(TlsLinkTest, AnswersStoreAndCheckTheHostsCertificate) {
    theApp.settings.caFile.clear();
    const CertRecipe recipe{{"localhost"}, {}};
    {
        TlsTestHost host(recipe, GREETING, TTYPE_WILL);
        fake::Rec().certificateAnswers = {plat::CERT_ONCE};
        ConnectTls("localhost", host.Port());
        EXPECT_EQ(theApp.connected, 1);
        EXPECT_TRUE(GreetingShown());
        EXPECT_EQ(host.Received(), TTYPE_WILL);
        EXPECT_TRUE(theApp.settings.certificates.empty());
        theApp.Disconnect();
    }
    TlsTestHost first(recipe, GREETING, TTYPE_WILL);
    const std::string key = "localhost:" + std::to_string(first.Port());
    fake::Rec().certificateAnswers = {plat::CERT_ALWAYS};
    ConnectTls("localhost", first.Port());
    EXPECT_TRUE(fake::PumpSocketsUntil([&] { return first.Finished() || theApp.connected == 0; }));
    EXPECT_EQ(first.Received(), TTYPE_WILL);
    theApp.Disconnect();
    EXPECT_NE(home.ReadFile(home.SettingsPath()).find("[Certificates]"), std::string::npos);
    EXPECT_NE(home.ReadFile(home.SettingsPath()).find(key + "=" + first.Fingerprint()), std::string::npos);

    struct Case {
        const char* name;
        bool sameCertificate;
        int answer;
        bool connects;
    };
    const Case cases[] = {{"stored", true, plat::CERT_CANCEL, true},
                          {"changed, cancelled", false, plat::CERT_CANCEL, false},
                          {"changed, replaced", false, plat::CERT_REPLACE, true}};
    const std::string other = first.Fingerprint();  // a certificate stored for each later host
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Rec().certificateBoxes.clear();
        fake::Rec().certificateAnswers = {c.answer};
        TlsTestHost host(recipe, GREETING, TTYPE_WILL);
        const std::string hostKey = "localhost:" + std::to_string(host.Port());
        theApp.settings.PinCertificate(hostKey, c.sameCertificate ? host.Fingerprint() : other);
        ConnectTls("localhost", host.Port());
        EXPECT_EQ(theApp.connected, c.connects ? 1 : 0);
        ASSERT_EQ(fake::Rec().certificateBoxes.size(), c.sameCertificate ? 0u : 1u);
        if (!c.sameCertificate) {
            EXPECT_TRUE(fake::Rec().certificateBoxes[0].changed);
            EXPECT_EQ(Sentence(), "The certificate of localhost has changed: " + other + " is stored, " +
                                      host.Fingerprint() + " is presented");
        }
        if (c.connects) {
            EXPECT_TRUE(fake::PumpSocketsUntil([&] { return host.Finished() || theApp.connected == 0; }));
        }
        EXPECT_EQ(host.Received(), c.connects ? TTYPE_WILL : "");
        theApp.settings.ReadSettings();
        EXPECT_EQ(theApp.settings.PinnedCertificate(hostKey), c.connects ? host.Fingerprint() : other);
        theApp.Disconnect();
    }
}

TEST_F(TlsLinkTest, AHostThatDoesNotSpeakTlsFailsInWords) {
    TlsTestHost host({}, GREETING, "", true);
    ConnectTls("127.0.0.1", host.Port());
    const std::string port = std::to_string(host.Port());
    EXPECT_EQ(theApp.link.state, LinkState::TlsFailed);
    EXPECT_EQ(LinkText(theApp.link), "Cannot connect to 127.0.0.1 port " + port + ": The host does not speak TLS");
    EXPECT_EQ(fake::Rec().title, "pelorin - 127.0.0.1:" + port + " (TLS) (the host does not speak TLS)");
    EXPECT_EQ(theApp.telnet.Socket(), NO_SOCKET);
}

// A host that takes the connection and never answers the hello is given up after the connect's time.
TEST_F(TlsLinkTest, AHostThatNeverFinishesTheHandshakeTimesOut) {
    int port = 0;
    const int listener = ListenLoopback(port);
    theApp.secure = true;
    theApp.hostName = "127.0.0.1";
    theApp.hostPort = port;
    ASSERT_EQ(theApp.ConnectToHost(), 1);
    const int peer = AcceptConnection(listener);
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::Rec().timers.count(TIMER_HANDSHAKE) > 0; }));
    EXPECT_EQ(fake::Rec().timers.at(TIMER_HANDSHAKE), theApp.settings.connectTimeout * 1000);
    EXPECT_TRUE(fake::PumpSocketsUntil([&] { return BytesWaiting(peer) > 0; }));  // the hello came
    EXPECT_EQ(theApp.link.state, LinkState::Connecting);
    theApp.OnTimer(theApp.hwnd, TIMER_HANDSHAKE);
    EXPECT_EQ(theApp.link.state, LinkState::TimedOut);
    EXPECT_EQ(theApp.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(fake::Rec().timers.count(TIMER_HANDSHAKE), 0u);
    CloseSocket(peer);
    CloseSocket(listener);
}

}  // namespace
