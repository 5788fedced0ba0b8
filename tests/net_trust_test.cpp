// The decision on a TLS host's certificate, the box's words, the stored certificates and the TLS texts
// of the title, the status row, the command line and the default connection.
#include <gtest/gtest.h>

#include "net/Address.h"
#include "net/LinkState.h"
#include "net/TrustDecision.h"
#include "settings/AppSettings.h"
#include "settings/Version.h"
#include "shell/ConnectDialog.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Builds a handshake result in which only the fault and the fingerprint vary. The fault text is
// set for every fault, so a sentence that used it where it doesn't belong would show up in the box
// test. The certificate's fields go in by position: subject, issuer, first and last day,
// fingerprint, name.
TlsOutcome Outcome(CertFault fault, const std::string& fingerprint = "SHA256:aa") {
    TlsOutcome o;
    o.version = "TLS 1.3";
    o.fault = fault;
    o.faultText = "certificate revoked";
    o.certificate = {"CN = h", "CN = ca", "2026-01-01", "2026-11-30", fingerprint, "other.example"};
    return o;
}

// Which answer leads to which session and which stored setting.
TEST(TrustDecision, EachQuestionAndAnswerLeadsToItsSessionAndStoredSetting) {
    // The fault, the stored fingerprint and the choice are inputs; the question, connect and pin
    // are what must come out.
    struct Case {
        CertFault fault;
        std::string pinned;
        TrustQuestion question;
        TrustChoice choice;
        bool connect;
        bool pin;
    };
    // Outcome presents SHA256:aa, so a stored SHA256:aa matches and SHA256:bb does not. A match
    // settles it even for an unknown authority, while a mismatch asks even when the certificate
    // verifies. Where nothing is asked the choice is Cancel, which shows that the choice is then
    // ignored.
    const Case cases[] = {
        {CertFault::None, "", TrustQuestion::None, TrustChoice::Cancel, true, false},
        {CertFault::None, "SHA256:aa", TrustQuestion::None, TrustChoice::Cancel, true, false},
        {CertFault::UnknownAuthority, "SHA256:aa", TrustQuestion::None, TrustChoice::Cancel, true, false},
        {CertFault::UnknownAuthority, "", TrustQuestion::Unverified, TrustChoice::Cancel, false, false},
        {CertFault::UnknownAuthority, "", TrustQuestion::Unverified, TrustChoice::Once, true, false},
        {CertFault::Expired, "", TrustQuestion::Unverified, TrustChoice::Always, true, true},
        {CertFault::WrongName, "", TrustQuestion::Unverified, TrustChoice::Replace, false, false},  // not offered
        {CertFault::None, "SHA256:bb", TrustQuestion::Changed, TrustChoice::Cancel, false, false},
        {CertFault::SelfSigned, "SHA256:bb", TrustQuestion::Changed, TrustChoice::Replace, true, true},
        {CertFault::None, "SHA256:bb", TrustQuestion::Changed, TrustChoice::Once, false, false},    // not offered
        {CertFault::None, "SHA256:bb", TrustQuestion::Changed, TrustChoice::Always, false, false},  // not offered
    };
    for (const Case& c : cases) {
        // The rows have no names, so a failure is traced by its inputs, with the enums as numbers.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.fault) << " pinned [" << c.pinned << "] choice "
                                        << static_cast<int>(c.choice));
        const TrustQuestion q = QuestionFor(Outcome(c.fault), c.pinned);
        EXPECT_EQ(q, c.question);
        // Decide gets the question just computed, not the expected one, so a wrong question can
        // make the later checks of the same row fail too.
        const TrustAction a = Decide(q, c.choice);
        EXPECT_EQ(a.connect, c.connect);
        EXPECT_EQ(a.pin, c.pin);
    }
}

TEST(TrustDecision, TheBoxSaysWhatIsWrongInOneSentenceAndShowsTheCertificate) {
    // Expired takes the certificate's last day, NotYetValid its first. WrongName sets the
    // certificate's name against the host asked for. Only Other shows the fault text, with its
    // first letter raised: "certificate revoked" becomes "Certificate revoked".
    const std::pair<CertFault, std::string> cases[] = {
        {CertFault::UnknownAuthority, "No trusted authority signed this certificate"},
        {CertFault::SelfSigned, "The certificate is signed by itself, not by a trusted authority"},
        {CertFault::WrongName, "The certificate is for other.example, not for h.example"},
        {CertFault::Expired, "The certificate expired on 2026-11-30"},
        {CertFault::NotYetValid, "The certificate is not valid before 2026-01-01"},
        {CertFault::Other, "The certificate does not verify: Certificate revoked"},
    };
    for (const auto& [fault, sentence] : cases) {
        const TrustBox box = BoxFor(TrustQuestion::Unverified, Outcome(fault), "h.example", "");
        EXPECT_FALSE(box.changed);
        EXPECT_EQ(box.sentence, sentence);
        EXPECT_EQ(box.details, "Subject: CN = h\nIssuer: CN = ca\nValid from 2026-01-01 to 2026-11-30\n"
                               "SHA-256 fingerprint: SHA256:aa");
    }
    // The fault is None here, so the sentence comes from the question alone: the last argument is
    // the stored fingerprint, the outcome holds the presented one.
    const TrustBox changed = BoxFor(TrustQuestion::Changed, Outcome(CertFault::None), "h.example", "SHA256:bb");
    EXPECT_TRUE(changed.changed);
    EXPECT_EQ(changed.sentence, "The certificate of h.example has changed: SHA256:bb is stored, SHA256:aa is presented");
}

// What the box shows of a name: controls and the controls that reorder text escaped, so that no name
// can end a sentence early or turn it around; a name with a control in it matches nothing.
TEST(TrustDecision, NamesAreShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"host.example", "host.example"},
        {std::string("127.0.0.1\0.evil", 15), "127.0.0.1\\x00.evil"},
        {"a\x1b[2Jb\x7f", "a\\x1B[2Jb\\x7F"},
        {"tab\tand\nline", "tab\\x09and\\x0Aline"},
        {"\xe2\x80\xae" "elpmaxe", "\\u202Eelpmaxe"},
        {"\xe2\x81\xa6" "iso\xe2\x81\xa9", "\\u2066iso\\u2069"},
        {"\xe2\x80\x8f" "rlm \xd8\x9c" "alm", "\\u200Frlm \\u061Calm"},
        {"c1 \xc2\x85", "c1 \\u0085"},
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\xb3" "d\xc5\xba"},  // Łódź as it is
        {"bad \xff\xc3(", "bad \\xFF\\xC3("},
        {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},  // an overlong "/"
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(ShownName(name), shown);
        const bool control = name.find_first_of(std::string("\0\x1b\x7f\t\n", 5)) != std::string::npos;
        EXPECT_EQ(UnmatchableName(name), control) << shown;
    }
    TlsOutcome o = Outcome(CertFault::WrongName);
    o.certificate.name = std::string("h.example\0.evil", 15);
    o.certificate.subject = "CN = h\xe2\x80\xae";
    const TrustBox box = BoxFor(TrustQuestion::Unverified, o, "h.example", "");
    EXPECT_EQ(box.sentence, "The certificate is for h.example\\x00.evil, not for h.example");
    EXPECT_EQ(box.details.rfind("Subject: CN = h\\u202E\nIssuer: CN = ca\n", 0), 0u) << box.details;
}

// CAFile's text in blocks: every certificate block decoded, a damaged one told by its number and what
// is wrong, blocks of other kinds passed over but counted, text around the blocks ignored.
TEST(TrustDecision, PemTextInBlocks) {
    const std::string text = "# bundle\r\n"
                             "-----BEGIN CERTIFICATE-----\r\naGVs\r\nbG8=\r\n-----END CERTIFICATE-----\r\n"
                             "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"
                             "-----BEGIN CERTIFICATE-----\nhel*lo==\n-----END CERTIFICATE-----\n"
                             "-----BEGIN CERTIFICATE-----\naGVsbA\n-----END CERTIFICATE-----\n"
                             "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n"
                             "-----BEGIN CERTIFICATE-----\naGk=\n"
                             "-----BEGIN CERTIFICATE-----  \naGk=\n-----END CERTIFICATE-----\n"
                             "-----BEGIN CERTIFICATE-----\nab=c\n-----END CERTIFICATE-----\n"
                             "-----BEGIN CERTIFICATE-----\naGk=\n";
    struct Want {
        int number;
        std::string bytes;
        std::string fault;
    };
    const Want want[] = {{1, "hello", ""},
                         {3, "", "it is not base64"},
                         {4, "", "its base64 is cut short"},
                         {5, "", "it holds no data"},
                         {6, "", "it has no END line"},
                         {7, "hi", ""},
                         {8, "", "it is not base64"},
                         {9, "", "it has no END line"}};
    const std::vector<PemBlock> blocks = PemCertificates(text);
    ASSERT_EQ(blocks.size(), std::size(want));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(want[i].number);
        EXPECT_EQ(blocks[i].number, want[i].number);
        EXPECT_EQ(std::string(blocks[i].der.begin(), blocks[i].der.end()), want[i].bytes);
        EXPECT_EQ(blocks[i].fault, want[i].fault);
    }
}

// The debug log's outcome of the check is the box's sentence, or "verified".
TEST(TrustDecision, TheLogsOutcomeIsTheBoxsSentence) {
    EXPECT_EQ(OutcomeText(Outcome(CertFault::None), "h.example"), "verified");
    for (CertFault fault : {CertFault::SelfSigned, CertFault::UnknownAuthority, CertFault::WrongName, CertFault::Expired,
                            CertFault::NotYetValid, CertFault::Other})
        EXPECT_EQ(OutcomeText(Outcome(fault), "h.example"),
                  BoxFor(TrustQuestion::Unverified, Outcome(fault), "h.example", "").sentence);
}


// A certificate for 127.0.0.1 in its common name only does not count for the address 127.0.0.1: the
// box says it is not for the host, never that it is for the host and not for it.
TEST(TrustDecision, AWrongNameThatReadsAsTheHostIsNotShownAsTheName) {
    TlsOutcome o = Outcome(CertFault::WrongName);
    for (const char* name : {"127.0.0.1", "H.Example"}) {
        SCOPED_TRACE(name);
        o.certificate.name = name;
        const std::string host = name == std::string("H.Example") ? "h.example" : name;
        EXPECT_EQ(BoxFor(TrustQuestion::Unverified, o, host, "").sentence, "The certificate is not for " + host);
    }
}

TEST(TrustDecision, KeysAndHandshakeFailuresInWords) {
    EXPECT_EQ(PinKey("Host.Example", 992), "host.example:992");
    EXPECT_EQ(PinKey("::1", 992), "::1:992");
    EXPECT_EQ(HandshakeFailureText(HandshakeFault::NotTls, "wrong version number"), "The host does not speak TLS");
    EXPECT_EQ(HandshakeFailureText(HandshakeFault::NoCommonVersion, "unsupported protocol"), "No common TLS version");
    EXPECT_EQ(HandshakeFailureText(HandshakeFault::Closed, "unexpected eof while reading"),
              "The host closed the connection during the TLS handshake");
    for (int byte = 0; byte < 256; ++byte) EXPECT_EQ(StartsTls(static_cast<std::uint8_t>(byte)), byte == 0x16 || byte == 0x15);
    EXPECT_EQ(HandshakeFailureText(HandshakeFault::Other, "sslv3 alert handshake failure"), "Sslv3 alert handshake failure");
}

TEST(TlsTexts, TitleAndStatusRowOfATlsConnection) {
    struct Case {
        LinkState state;
        std::string detail;
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {LinkState::Connecting, "", "pelorin - h:992 (TLS) (connecting)", "Connecting to h port 992..."},
        {LinkState::Connected, "TLS 1.3", "pelorin - h:992 (TLS)", "Connected to h port 992, TLS 1.3"},
        {LinkState::TlsFailed, "The host does not speak TLS", "pelorin - h:992 (TLS) (the host does not speak TLS)",
         "Cannot connect to h port 992: The host does not speak TLS"},
        {LinkState::Untrusted, "", "pelorin - h:992 (TLS) (not trusted)", "Not connected: the certificate of h was not trusted"},
        {LinkState::Broken, "Bad record mac", "pelorin - h:992 (TLS) (failed)", "Connection to h port 992 failed: Bad record mac"},
        {LinkState::CertificateChanged, "", "pelorin - h:992 (TLS) (certificate changed)",
         "The host presented another certificate during the session"},
    };
    for (const Case& c : cases) {
        LinkStatus l{c.state, "h", 992, 0, 0, true, c.detail};
        EXPECT_EQ(LinkTitle(l), c.title);
        EXPECT_EQ(LinkText(l), c.text);
    }
    EXPECT_TRUE(FailedState(LinkState::TlsFailed));
    EXPECT_FALSE(FailedState(LinkState::Untrusted));
}

// DefaultTLS stands beside an unchanged Default line; a file without it reads as before and gets
// none until TLS is chosen; CAFile and the stored certificates are read, and a certificate is stored
// under its key through the settings file's writer.
TEST(TlsSettings, DefaultTlsCaFileAndCertificatesReadAndWritten) {
    TestHome home;
    // The key is stored as "Host:992" and looked up below as "host:992", so the lookup must ignore
    // case.
    home.WriteSettings("[Connections]\nDefault=h|23\n[Options]\nCAFile=/etc/ca.pem\n[Certificates]\nHost:992=SHA256:aa\n");
    AppSettings s;
    s.ReadSettings();
    EXPECT_FALSE(s.defaultConnection.tls);
    EXPECT_EQ(s.caFile, "/etc/ca.pem");
    EXPECT_EQ(s.PinnedCertificate("host:992"), "SHA256:aa");
    EXPECT_EQ(s.PinnedCertificate("other:992"), "");
    // The TLS flag is left out and so is false; with no DefaultTLS line in the file, none is
    // added.
    s.SetDefaultConnection({"h", 24});
    EXPECT_EQ(home.ReadFile(home.SettingsPath()).find("DefaultTLS"), std::string::npos);
    s.SetDefaultConnection({"h", 992, true});
    s.PinCertificate("new:992", "SHA256:bb");
    // The whole file is compared: DefaultTLS goes right after Default, the old certificate line
    // keeps its capital letter, and the new one lands at the end of its section.
    EXPECT_EQ(home.ReadFile(home.SettingsPath()),
              "[Connections]\nDefault=h|992\nDefaultTLS=1\n[Options]\nCAFile=/etc/ca.pem\n[Certificates]\nHost:992=SHA256:aa\n"
              "new:992=SHA256:bb\n");
    // A fresh object can know these values only from the file, not from what s holds in memory.
    AppSettings again;
    again.ReadSettings();
    EXPECT_TRUE(again.defaultConnection.tls);
    EXPECT_EQ(again.defaultConnection.port, 992);
    EXPECT_EQ(again.PinnedCertificate("NEW:992"), "SHA256:bb");
    // Once the DefaultTLS line exists, turning TLS off writes 0 instead of removing it.
    again.SetDefaultConnection({"h", 23, false});
    EXPECT_NE(home.ReadFile(home.SettingsPath()).find("Default=h|23\nDefaultTLS=0\n"), std::string::npos);
}

// A certificate stored for an IPv6 host reads back, and so do those stored after it: a key that began
// with a bracket was a section header to the reader, which lost it and the rest of the section.
TEST(TlsSettings, AnIpv6HostsCertificateReadsBack) {
    TestHome home;
    AppSettings s;
    s.PinCertificate(PinKey("FE80::1%eth0", 992), "SHA256:aa");
    s.PinCertificate(PinKey("host.example", 992), "SHA256:bb");
    AppSettings again;
    again.ReadSettings();
    EXPECT_EQ(again.PinnedCertificate(PinKey("fe80::1%eth0", 992)), "SHA256:aa");
    EXPECT_EQ(again.PinnedCertificate(PinKey("host.example", 992)), "SHA256:bb");
}

// Only 23 when turning on and 992 when turning off are swapped; a port of the user's own, one that
// already fits and an empty field come back unchanged.
TEST(TlsSettings, TheCheckBoxSwapsOnlyADefaultPort) {
    EXPECT_EQ(PortForTls("23", true), "992");
    EXPECT_EQ(PortForTls("992", false), "23");
    EXPECT_EQ(PortForTls("2323", true), "2323");
    EXPECT_EQ(PortForTls("992", true), "992");
    EXPECT_EQ(PortForTls("", true), "");
}

}  // namespace
