// The TLS link against a loopback TLS host with an authority of the test's own: a trusted session both
// ways, the certificate box for each fault with nothing read or sent before the answer, the names it
// shows, the stored certificates, CAFile's blocks, a host that does not speak TLS or ends the
// handshake, and a host that renegotiates: with another certificate, and stalling.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/SocketEvents.h"
#include "tests/net_fixture.h"
#include "tests/support/LastBytes.h"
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
        fake::App().settings.ReadSettings();
    }

    static void WriteFile(const std::string& path, const std::string& text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Starts a TLS connection; the attempt goes on as the sockets are pumped.
    static void StartTls(const std::string& host, int port) {
        fake::App().connection.secure = true;
        fake::App().connection.hostName = host;
        fake::App().connection.hostPort = port;
        ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
    }

    // Connects over TLS and pumps until the connection is made or the attempt has ended.
    void ConnectTls(const std::string& host, int port) {
        ASSERT_NO_FATAL_FAILURE(StartTls(host, port));
        fake::PumpSocketsUntil(
                [] { return fake::App().connection.connected == 1 || fake::App().connection.link.state != LinkState::Connecting; });
    }

    // Pumps until the host's greeting has been shown.
    static bool GreetingShown() {
        return fake::PumpSocketsUntil([] {
            return std::string(fake::App().editor.screen, sizeof fake::App().editor.screen).find("hello") !=
                   std::string::npos;
        });
    }

    static bool Shows(const char* text) {
        return std::string(fake::App().editor.screen, sizeof fake::App().editor.screen).find(text) != std::string::npos;
    }

    static std::string Sentence() {
        const auto& boxes = fake::Rec().certificateBoxes;
        return boxes.empty() ? std::string() : boxes.back().sentence;
    }
};

TEST_F(TlsLinkTest, TrustedHostCarriesOptionsAndTypedBytesBothWays) {
    TlsTestHost host({{"localhost"}, {}}, GREETING, TTYPE_WILL + "x");
    ConnectTls("localhost", host.Port());
    ASSERT_EQ(fake::App().connection.connected, 1);
    EXPECT_TRUE(fake::Rec().certificateBoxes.empty());
    EXPECT_TRUE(GreetingShown());
    fake::App().editor.SendChar('x');
    EXPECT_EQ(host.Received(), TTYPE_WILL + "x");
    const std::string port = std::to_string(host.Port());
    EXPECT_EQ(fake::Rec().title, "pelorin - localhost:" + port + " (TLS)");
    EXPECT_EQ(LinkText(fake::App().connection.link), "Connected to localhost port " + port + ", TLS 1.3");
    const std::string log = home.LogText();
    EXPECT_NE(log.find("TLS: TLS 1.3, TLS_"), std::string::npos) << log;
    EXPECT_NE(log.find(", certificate: verified (" + host.Fingerprint() + ")"), std::string::npos) << log;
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
        if (!c.authority) fake::App().settings.caFile.clear();
        TlsTestHost host(c.recipe, GREETING, TTYPE_WILL);
        bool quietWhileAsked = false;
        const std::uint64_t read = fake::App().connection.telnet.BytesRead();
        fake::Rec().whileCertificateBox = [&] {
            fake::PumpSockets(200);  // what a modal box lets through
            quietWhileAsked = fake::App().connection.telnet.BytesRead() == read && fake::App().connection.connected == 0;
        };
        ConnectTls(c.host, host.Port());
        fake::Rec().whileCertificateBox = nullptr;
        ASSERT_EQ(fake::Rec().certificateBoxes.size(), 1u);
        EXPECT_FALSE(fake::Rec().certificateBoxes[0].changed);
        EXPECT_EQ(Sentence(), c.sentence.empty() ? "The certificate expired on " + host.NotAfter() : c.sentence);
        EXPECT_NE(fake::Rec().certificateBoxes[0].details.find("SHA-256 fingerprint: " + host.Fingerprint()),
                  std::string::npos);
        EXPECT_TRUE(quietWhileAsked);
        EXPECT_NE(home.LogText().find(", certificate: " + Sentence() + " (" + host.Fingerprint() + ")"), std::string::npos)
            << home.LogText();
        EXPECT_EQ(host.Received(), "");
        EXPECT_TRUE(host.HandshakeDone());  // the box came after a whole handshake
        EXPECT_EQ(fake::App().connection.link.state, LinkState::Untrusted);
        EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
        fake::App().settings.ReadSettings();
    }
}

TEST_F(TlsLinkTest, AnIpLiteralMatchesTheCertificatesAddress) {
    TlsTestHost host({{}, {"127.0.0.1"}}, GREETING, TTYPE_WILL);
    ConnectTls("127.0.0.1", host.Port());
    EXPECT_EQ(fake::App().connection.connected, 1);
    EXPECT_TRUE(fake::Rec().certificateBoxes.empty());
    EXPECT_TRUE(GreetingShown());
    EXPECT_EQ(host.Received(), TTYPE_WILL);
}

// "Connect once" goes on without storing; "Always" stores the fingerprint in the settings file, and
// the next connection to that host and port goes through unasked; another certificate there warns with
// only Cancel and Replace, and Replace stores the new one.
TEST_F(TlsLinkTest, AnswersStoreAndCheckTheHostsCertificate) {
    fake::App().settings.caFile.clear();
    const CertRecipe recipe{{"localhost"}, {}};
    {
        TlsTestHost host(recipe, GREETING, TTYPE_WILL);
        fake::Rec().certificateAnswers = {plat::CERT_ONCE};
        ConnectTls("localhost", host.Port());
        EXPECT_EQ(fake::App().connection.connected, 1);
        EXPECT_TRUE(GreetingShown());
        EXPECT_EQ(host.Received(), TTYPE_WILL);
        EXPECT_TRUE(fake::App().settings.certificates.empty());
        fake::App().connection.Disconnect();
    }
    TlsTestHost first(recipe, GREETING, TTYPE_WILL);
    const std::string key = "localhost:" + std::to_string(first.Port());
    fake::Rec().certificateAnswers = {plat::CERT_ALWAYS};
    ConnectTls("localhost", first.Port());
    EXPECT_TRUE(fake::PumpSocketsUntil([&] { return first.Finished() || fake::App().connection.connected == 0; }));
    EXPECT_EQ(first.Received(), TTYPE_WILL);
    fake::App().connection.Disconnect();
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
        fake::App().settings.PinCertificate(hostKey, c.sameCertificate ? host.Fingerprint() : other);
        ConnectTls("localhost", host.Port());
        EXPECT_EQ(fake::App().connection.connected, c.connects ? 1 : 0);
        ASSERT_EQ(fake::Rec().certificateBoxes.size(), c.sameCertificate ? 0u : 1u);
        if (!c.sameCertificate) {
            EXPECT_TRUE(fake::Rec().certificateBoxes[0].changed);
            EXPECT_EQ(Sentence(), "The certificate of localhost has changed: " + other + " is stored, " +
                                      host.Fingerprint() + " is presented");
        }
        if (c.connects) {
            EXPECT_TRUE(fake::PumpSocketsUntil([&] { return host.Finished() || fake::App().connection.connected == 0; }));
        }
        EXPECT_EQ(host.Received(), c.connects ? TTYPE_WILL : "");
        fake::App().settings.ReadSettings();
        EXPECT_EQ(fake::App().settings.PinnedCertificate(hostKey), c.connects ? host.Fingerprint() : other);
        fake::App().connection.Disconnect();
    }
}

// A TLS connection is remembered among the recent ones once its certificate is accepted, with its
// TLS; one whose certificate is not trusted is not, and neither while the box is open.
TEST_F(TlsLinkTest, AConnectionIsRememberedOnceItsCertificateIsAccepted) {
    fake::App().settings.caFile.clear();
    const auto recent = [] { return fake::App().settings.recent.List().size(); };
    std::size_t whileAsked = 99;
    fake::Rec().whileCertificateBox = [&] { whileAsked = recent(); };
    for (const int answer : {plat::CERT_CANCEL, plat::CERT_ONCE}) {
        SCOPED_TRACE(answer);
        TlsTestHost host({{"localhost"}, {}}, GREETING, TTYPE_WILL);
        fake::Rec().certificateAnswers = {answer};
        ConnectTls("localhost", host.Port());
        EXPECT_EQ(whileAsked, 0u);
        if (answer == plat::CERT_CANCEL) {
            EXPECT_EQ(recent(), 0u);
            continue;
        }
        ASSERT_EQ(recent(), 1u);
        EXPECT_EQ(FormatRecent(fake::App().settings.recent.List()[0]), "localhost|" + std::to_string(host.Port()) + "|1");
        EXPECT_NE(home.ReadFile(home.SettingsPath()).find("Recent1=localhost|" + std::to_string(host.Port()) + "|1"),
                  std::string::npos);
        fake::App().connection.Disconnect();
    }
    fake::Rec().whileCertificateBox = nullptr;
}

// The host's first byte decides: a telnet host's first bytes are no TLS record, and the link says so
// at once instead of waiting for the rest of a record, while the host holds the connection open and
// the handshake's timer does not run out (the tests' timers run only when told).
TEST_F(TlsLinkTest, AHostThatDoesNotSpeakTlsIsToldFromItsFirstByte) {
    const std::string greetings[] = {Str({TN_IAC, TN_WILL, TOPT_ECHO}), Str({TN_IAC, TN_WILL, TOPT_ECHO, TN_IAC, TN_DO}),
                                     "hello\r\n"};
    for (const std::string& greeting : greetings) {
        SCOPED_TRACE(greeting.size());
        int port = 0;
        const int listener = ListenLoopback(port);
        ASSERT_NO_FATAL_FAILURE(StartTls("127.0.0.1", port));
        const int peer = AcceptConnection(listener);
        ASSERT_TRUE(SendAllBytes(peer, greeting));
        EXPECT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.link.state != LinkState::Connecting; }));
        const std::string portText = std::to_string(port);
        EXPECT_EQ(fake::App().connection.link.state, LinkState::TlsFailed);
        EXPECT_EQ(LinkText(fake::App().connection.link),
                  "Cannot connect to 127.0.0.1 port " + portText + ": The host does not speak TLS");
        EXPECT_EQ(fake::Rec().title, "pelorin - 127.0.0.1:" + portText + " (TLS) (the host does not speak TLS)");
        EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
        CloseSocket(peer);
        CloseSocket(listener);
    }
}

// A host that closes or resets the connection in the middle of the handshake fails the attempt in
// words, never in those of "no error".
TEST_F(TlsLinkTest, AHostThatEndsTheHandshakeIsToldInWords) {
    struct Case {
        HostPlay play;
        LinkState state;
        std::string text;   // after "Cannot connect to 127.0.0.1 port N: ", or whole
        std::string title;  // after "pelorin - 127.0.0.1:N (TLS) "
    };
    const Case cases[] = {
        {HostPlay::CloseInHandshake, LinkState::TlsFailed, "The host closed the connection during the TLS handshake",
         "(the host closed the connection during the TLS handshake)"},
        {HostPlay::ResetInHandshake, LinkState::Reset, "Connection reset by 127.0.0.1", "(reset)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TlsTestHost host({{}, {"127.0.0.1"}}, GREETING, "", c.play);
        ConnectTls("127.0.0.1", host.Port());
        const std::string port = std::to_string(host.Port());
        EXPECT_EQ(fake::App().connection.link.state, c.state);
        const std::string text = LinkText(fake::App().connection.link);
        const std::string before = c.state == LinkState::TlsFailed ? "Cannot connect to 127.0.0.1 port " + port + ": " : "";
        EXPECT_EQ(text, before + c.text);
        EXPECT_EQ(fake::Rec().title, "pelorin - 127.0.0.1:" + port + " (TLS) " + c.title);
        EXPECT_EQ(home.LogText().find("Success"), std::string::npos) << home.LogText();
        fake::App().connection.Disconnect();
    }
}

// A host that renegotiates twice: with the same certificate the session goes on (the host's next line
// is shown); with another one it ends before any byte after it, without a box and without a reconnect.
TEST_F(TlsLinkTest, ARenegotiationWithAnotherCertificateEndsTheSession) {
    fake::App().settings.autoReconnect = true;
    TlsTestHost host({{"localhost"}, {}}, GREETING, TTYPE_WILL + "x", HostPlay::Renegotiate);
    ConnectTls("localhost", host.Port());
    ASSERT_EQ(fake::App().connection.connected, 1);
    EXPECT_TRUE(fake::PumpSocketsUntil([] { return Shows("again") || fake::App().connection.connected == 0; }));
    EXPECT_TRUE(Shows("again")) << "the session goes on after the same certificate";
    EXPECT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_EQ(fake::App().connection.link.state, LinkState::CertificateChanged);
    EXPECT_EQ(LinkText(fake::App().connection.link), "The host presented another certificate during the session");
    EXPECT_EQ(fake::Rec().title, "pelorin - localhost:" + std::to_string(host.Port()) + " (TLS) (certificate changed)");
    EXPECT_FALSE(Shows("swapped"));
    EXPECT_TRUE(fake::Rec().certificateBoxes.empty());
    EXPECT_EQ(fake::Rec().timers.count(TIMER_RECONNECT), 0u);
    EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(host.Renegotiations(), 1);
    EXPECT_EQ(host.Received(), TTYPE_WILL);
    EXPECT_NE(home.LogText().find("The host presented another certificate during the session"), std::string::npos);
}

// The host's last bytes come in one record, more than two reads of it: all are shown without a further
// notice, and all before the close notice that follows them ends the session.
TEST_F(TlsLinkTest, TheHostsLastBytesAreAllShownWithoutANotice) {
    TlsTestHost host({{"localhost"}, {}}, LastBytes(), "never sent");
    ConnectTls("localhost", host.Port());
    ASSERT_EQ(fake::App().connection.connected, 1);
    EXPECT_TRUE(fake::PumpSocketsUntil([] { return LastBytesShown(fake::App().editor.screen, sizeof fake::App().editor.screen); }));
    EXPECT_EQ(fake::App().connection.connected, 1);
    fake::App().connection.Disconnect();  // the host's wait ends
}

TEST_F(TlsLinkTest, TheHostsLastBytesAreAllShownBeforeItsClose) {
    TlsTestHost host({{"localhost"}, {}}, LastBytes(), "", HostPlay::TlsThenClose);
    ConnectTls("localhost", host.Port());
    ASSERT_EQ(fake::App().connection.connected, 1);
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_EQ(fake::App().connection.link.state, LinkState::Closed);
    EXPECT_TRUE(LastBytesShown(fake::App().editor.screen, sizeof fake::App().editor.screen));
}

// Reads are held, as for replies that do not fit, while the link keeps decrypted bytes and records it
// read ahead; once they resume, all of it is read, though the socket has nothing more to tell.
TEST_F(TlsLinkTest, WhatTheLinkHoldsIsReadOnceHeldReadsResume) {
    TlsTestHost host({{"localhost"}, {}}, LastBytes(), "never sent");
    ConnectTls("localhost", host.Port());
    ASSERT_EQ(fake::App().connection.connected, 1);
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.telnet.Buffered(); }));
    fake::App().connection.HoldForReplies();
    EXPECT_EQ(fake::PumpSockets(50), 0) << "nothing is read while reads are held";
    EXPECT_FALSE(LastBytesShown(fake::App().editor.screen, sizeof fake::App().editor.screen));
    EXPECT_EQ(BytesWaiting(fake::App().connection.telnet.Socket()), 0);
    fake::App().connection.RepliesDrained();
    EXPECT_TRUE(fake::PumpSocketsUntil([] { return LastBytesShown(fake::App().editor.screen, sizeof fake::App().editor.screen); }));
    fake::App().connection.Disconnect();  // the host's wait ends
}

// After a HelloRequest the host says nothing: a key typed then waits for the host's answer with the
// socket watched for reads only, so that the wait wakes nothing up; once the host answers, the key
// goes out.
TEST_F(TlsLinkTest, AStalledRenegotiationWaitsWithoutWakingUp) {
    TlsTestHost host({{"localhost"}, {}}, GREETING, "x", HostPlay::StallRenegotiation);
    ConnectTls("localhost", host.Port());
    ASSERT_EQ(fake::App().connection.connected, 1);
    ASSERT_TRUE(GreetingShown());
    ASSERT_TRUE(fake::PumpSocketsUntil([&] { return host.Stalled(); }));
    for (int round = 0; round < 40 && fake::PumpSockets(50) > 0; ++round) {
    }  // the HelloRequest read and the client's hello sent
    fake::App().editor.SendChar('x');
    EXPECT_GT(fake::App().connection.telnet.Queued(), 0u) << "the key waits for the renegotiation";
    int wakeups = 0;
    for (int round = 0; round < 50; ++round) wakeups += fake::PumpSockets(10);
    EXPECT_EQ(wakeups, 0);
    EXPECT_EQ(fake::Rec().watched.at(fake::App().connection.telnet.Socket()), plat::WATCH_READ);
    host.Release();
    EXPECT_TRUE(fake::PumpSocketsUntil(
            [&] { return fake::App().connection.telnet.Queued() == 0 && (host.Finished() || fake::App().connection.connected == 0); }));
    EXPECT_EQ(host.Received(), TTYPE_WILL + "x");
}

// The names of a certificate are shown escaped: a NUL or another control character, and the controls
// that reorder text. A name with a NUL in it is no match for the host it begins with.
TEST_F(TlsLinkTest, TheBoxShowsTheCertificatesNamesEscaped) {
    struct Case {
        std::string commonName;
        std::string host;
        std::string shown;
    };
    const Case cases[] = {
        {std::string("127.0.0.1\0.evil.example", 23), "127.0.0.1", "127.0.0.1\\x00.evil.example"},
        {std::string("localhost\0.evil.example", 23), "localhost", "localhost\\x00.evil.example"},
        {"host\x1b[2Jname", "localhost", "host\\x1B[2Jname"},
        {"evil\xe2\x80\xae" "elpmaxe.example", "localhost", "evil\\u202Eelpmaxe.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        fake::Rec().certificateBoxes.clear();
        CertRecipe recipe;
        recipe.commonName = c.commonName;
        TlsTestHost host(recipe, GREETING, TTYPE_WILL);
        ConnectTls(c.host, host.Port());
        ASSERT_EQ(fake::Rec().certificateBoxes.size(), 1u);
        EXPECT_EQ(Sentence(), "The certificate is for " + c.shown + ", not for " + c.host);
        EXPECT_NE(fake::Rec().certificateBoxes[0].details.find("Subject: CN = " + c.shown + "\n"), std::string::npos)
            << fake::Rec().certificateBoxes[0].details;
        EXPECT_EQ(fake::App().connection.link.state, LinkState::Untrusted);
        EXPECT_EQ(host.Received(), "");
    }
}

// Every block of CAFile is read: a damaged one is logged and passed over, and the authority after it
// still counts. The file is read again only once it has changed.
TEST_F(TlsLinkTest, CaFileSkipsADamagedBlockAndIsReadOncePerChange) {
    const std::string path = home.dir + "/authority.pem";
    const std::string good = TestAuthorityPem();
    struct Case {
        std::string damaged;
        std::string reason;
    };
    const Case cases[] = {
        {"-----BEGIN CERTIFICATE-----\nMIIB*not base64*\n-----END CERTIFICATE-----\n", "it is not base64"},
        {"-----BEGIN CERTIFICATE-----\nMIIBIjAN\nBg\n-----END CERTIFICATE-----\n", "its base64 is cut short"},
        {"-----BEGIN CERTIFICATE-----\naGVsbG8gd29ybGQ=\n-----END CERTIFICATE-----\n", "it is no certificate: "},
        {"-----BEGIN CERTIFICATE-----\nMIIBIjAN\n", "it has no END line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        WriteFile(path, "# a bundle\n" + c.damaged + good);
        const std::string line = "CAFile " + path + ": block 1 is damaged: " + c.reason;
        const std::size_t before = home.LogText().size();
        TlsTestHost host({{"localhost"}, {}}, GREETING, TTYPE_WILL, HostPlay::Tls, 3);
        for (int connection = 0; connection < 3; ++connection) {
            if (connection == 2) WriteFile(path, "# a bundle, changed\n" + c.damaged + good);
            ConnectTls("localhost", host.Port());
            EXPECT_EQ(fake::App().connection.connected, 1) << connection;
            EXPECT_TRUE(GreetingShown());
            fake::App().connection.Disconnect();
        }
        EXPECT_TRUE(fake::Rec().certificateBoxes.empty());
        const std::string log = home.LogText();
        std::size_t lines = 0;
        for (std::size_t at = log.find(line, before); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
        EXPECT_EQ(lines, 2u) << log;
        EXPECT_EQ(log.find("block 2 is damaged"), std::string::npos) << log;
    }
}

TEST_F(TlsLinkTest, ACaFileOverItsLimitIsNotRead) {
    const std::string path = home.dir + "/authority.pem";
    WriteFile(path, TestAuthorityPem());
    std::filesystem::resize_file(path, 16 * 1024 * 1024 + 1);
    TlsTestHost host({{"localhost"}, {}}, GREETING, TTYPE_WILL);
    ConnectTls("localhost", host.Port());
    EXPECT_EQ(Sentence(), "No trusted authority signed this certificate");
    const std::string log = home.LogText();
    EXPECT_NE(log.find("CAFile " + path + ": larger than 16 MiB, not read"), std::string::npos) << log;
}

// A host that takes the connection and never answers the hello is given up after the connect's time.
TEST_F(TlsLinkTest, AHostThatNeverFinishesTheHandshakeTimesOut) {
    int port = 0;
    const int listener = ListenLoopback(port);
    ASSERT_NO_FATAL_FAILURE(StartTls("127.0.0.1", port));
    const int peer = AcceptConnection(listener);
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::Rec().timers.count(TIMER_HANDSHAKE) > 0; }));
    EXPECT_EQ(fake::Rec().timers.at(TIMER_HANDSHAKE), fake::App().settings.connectTimeout * 1000);
    EXPECT_TRUE(fake::PumpSocketsUntil([&] { return BytesWaiting(peer) > 0; }));  // the hello came
    EXPECT_EQ(fake::App().connection.link.state, LinkState::Connecting);
    fake::App().OnTimer(fake::App().hwnd, TIMER_HANDSHAKE);
    EXPECT_EQ(fake::App().connection.link.state, LinkState::TimedOut);
    EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(fake::Rec().timers.count(TIMER_HANDSHAKE), 0u);
    CloseSocket(peer);
    CloseSocket(listener);
}

}  // namespace
