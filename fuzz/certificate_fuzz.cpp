// Fuzz target for the certificate's description and the certificate box's sentences: the server in
// memory presents a certificate made of the input (names, dates, alternative names and other
// extensions, as values of any string type or as random DER), signed by the trusted authority or by
// itself, to the application connecting over TLS to one of a few hosts, perhaps with another
// certificate stored for it, and the box answered any way.
//
// A box, when one is shown, says in one line what is wrong and lists the subject, the issuer, the
// validity and the fingerprint, exactly four lines: no control character and no bidirectional
// control in any of it, the fingerprint that of the certificate presented, dates as YYYY-MM-DD or
// "?", a wrong name never the host itself; the answer does what it says (Cancel ends the attempt,
// "Always" stores the fingerprint where the settings file gives it back). Without a box the
// certificate must verify by the library's own check, or the handshake must have failed in words.
//
// Input: byte 0 allows TLS 1.3 (bit 0), picks the host (bits 1 and 2: 127.0.0.1, tls.example, ::1,
// Host.Example), the answer (bits 3 and 4: Cancel, once, always, replace), stores another fingerprint
// for the host first (bit 5), signs by the certificate's own key (bit 6, else the authority's) and
// takes the authority's name as the issuer (bit 7, else a name of the input). The rest is read in
// turn: the serial number, the subject, the issuer, the two dates and the extensions (see Maker).
#include <openssl/x509v3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/TlsPeer.h"
#include "net/LinkState.h"
#include "net/TrustDecision.h"

namespace {

using fuzzsupport::Fail;

// Reads the certificate's parts from the input; past its end every byte is 0.
class Maker {
public:
    Maker(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}

    int Byte() { return at < size ? data[at++] : 0; }
    std::string Bytes(std::size_t n) {
        std::string s;
        while (n-- > 0 && at < size) s += static_cast<char>(data[at++]);
        return s;
    }
    std::string Piece() { return Bytes(static_cast<std::size_t>(Byte())); }

    // A count byte: 255 and a two-byte length of DER, or up to four entries, each a field (from a
    // table; bit 7 joins it to the entry before), a string type (from a table) and a value.
    X509_NAME* Name() {
        const int count = Byte();
        if (count == 255) {
            const std::size_t n = static_cast<std::size_t>(Byte() | (Byte() << 8));
            const std::string der = Bytes(n);
            const auto* p = reinterpret_cast<const unsigned char*>(der.data());
            if (X509_NAME* name = d2i_X509_NAME(nullptr, &p, static_cast<long>(der.size()))) return name;
            return X509_NAME_new();
        }
        static const int fields[] = {NID_commonName, NID_organizationName, NID_organizationalUnitName, NID_countryName,
                                     NID_localityName, NID_stateOrProvinceName, NID_pkcs9_emailAddress, NID_serialNumber,
                                     NID_domainComponent, NID_userId};
        X509_NAME* name = X509_NAME_new();
        for (int i = 0; i < count % 5; ++i) {
            const int field = Byte();
            const int type = StringType(Byte());
            const std::string value = Piece();
            X509_NAME_add_entry_by_NID(name, fields[(field & 0x7F) % 10], type,
                                       reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()),
                                       -1, i > 0 && (field & 0x80) ? -1 : 0);
        }
        return name;
    }

    // A choice byte: days from now (two bytes, signed), a UTCTime or a GeneralizedTime of any text,
    // or random DER.
    ASN1_TIME* Time() {
        const int choice = Byte() % 4;
        if (choice == 0) {
            const auto days = static_cast<std::int16_t>(Byte() | (Byte() << 8));
            return X509_gmtime_adj(nullptr, static_cast<long>(days) * 86400L);
        }
        const std::string text = Piece();
        if (choice == 3) {
            const auto* p = reinterpret_cast<const unsigned char*>(text.data());
            if (ASN1_TIME* t = d2i_ASN1_TIME(nullptr, &p, static_cast<long>(text.size()))) return t;
        }
        ASN1_TIME* t = ASN1_STRING_type_new(choice == 1 ? V_ASN1_UTCTIME : V_ASN1_GENERALIZEDTIME);
        ASN1_STRING_set(t, text.data(), static_cast<int>(text.size()));
        return t;
    }

    // A count byte, then up to four extensions, each a choice byte: alternative names (a count, then
    // each a kind and a value), random DER, or an extension of a field from a table with any content.
    void Extensions(X509* cert) {
        const int count = Byte() % 5;
        for (int i = 0; i < count; ++i) {
            const int choice = Byte();
            if (choice % 3 == 0) {
                GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
                for (int n = Byte() % 5; n > 0; --n) {
                    const int kind = Byte() % 4;
                    const std::string value = Piece();
                    static const int kinds[] = {GEN_DNS, GEN_IPADD, GEN_EMAIL, GEN_URI};
                    ASN1_STRING* s = kinds[kind] == GEN_IPADD ? ASN1_OCTET_STRING_new() : ASN1_IA5STRING_new();
                    ASN1_STRING_set(s, value.data(), static_cast<int>(value.size()));
                    GENERAL_NAME* g = GENERAL_NAME_new();
                    GENERAL_NAME_set0_value(g, kinds[kind], s);
                    sk_GENERAL_NAME_push(names, g);
                }
                X509_add1_ext_i2d(cert, NID_subject_alt_name, names, (choice & 0x80) != 0, X509V3_ADD_APPEND);
                GENERAL_NAMES_free(names);
            } else if (choice % 3 == 1) {
                const std::string der = Piece();
                const auto* p = reinterpret_cast<const unsigned char*>(der.data());
                if (X509_EXTENSION* ext = d2i_X509_EXTENSION(nullptr, &p, static_cast<long>(der.size()))) {
                    X509_add_ext(cert, ext, -1);
                    X509_EXTENSION_free(ext);
                }
            } else {
                static const int fields[] = {NID_basic_constraints, NID_key_usage,  NID_ext_key_usage,
                                             NID_name_constraints,  NID_subject_alt_name, NID_certificate_policies};
                const int field = fields[Byte() % 6];
                const std::string content = Piece();
                ASN1_OCTET_STRING* os = ASN1_OCTET_STRING_new();
                ASN1_OCTET_STRING_set(os, reinterpret_cast<const unsigned char*>(content.data()), static_cast<int>(content.size()));
                if (X509_EXTENSION* ext = X509_EXTENSION_create_by_NID(nullptr, field, (choice & 0x80) != 0, os)) {
                    X509_add_ext(cert, ext, -1);
                    X509_EXTENSION_free(ext);
                }
                ASN1_OCTET_STRING_free(os);
            }
        }
    }

private:
    static int StringType(int pick) {
        static const int types[] = {V_ASN1_UTF8STRING, V_ASN1_PRINTABLESTRING, V_ASN1_IA5STRING, V_ASN1_T61STRING,
                                    V_ASN1_BMPSTRING,  V_ASN1_UNIVERSALSTRING, V_ASN1_VISIBLESTRING};
        return types[pick % 7];
    }

    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// A byte below 32 or 127, or a bidirectional control in UTF-8 (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069): none may reach the box, where it could hide or reorder its text.
bool Shows(const std::string& text, std::string& what) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto c1 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const auto c2 = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (c < 32 || c == 127) what = "the control byte " + std::to_string(c);
        if (c == 0xD8 && c1 == 0x9C) what = "U+061C";
        if (c == 0xE2 && c1 == 0x80 && (c2 == 0x8E || c2 == 0x8F || (c2 >= 0xAA && c2 <= 0xAE))) what = "a bidirectional mark";
        if (c == 0xE2 && c1 == 0x81 && c2 >= 0xA6 && c2 <= 0xA9) what = "a bidirectional isolate";
        if (!what.empty()) return true;
    }
    return false;
}

bool IsDate(const std::string& d) {
    if (d == "?") return true;
    const std::size_t dash = d.find('-');
    if (dash == 0 || dash == std::string::npos || d.size() != dash + 6 || d[dash + 3] != '-') return false;
    for (std::size_t i = 0; i < d.size(); ++i)
        if (i != dash && i != dash + 3 && (d[i] < '0' || d[i] > '9')) return false;
    return true;
}

// The library's own check of the chain and the host, as a TLS client makes it.
bool Verifies(X509* cert, const std::string& host) {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, tlspeer::TheKeys().authority);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, cert, nullptr);
    X509_STORE_CTX_set_purpose(ctx, X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
    if (host.find_first_not_of("0123456789.:") == std::string::npos)
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    const bool ok = X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    return ok;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const tlspeer::Keys& keys = tlspeer::TheKeys();
    const int flags = data[0];
    const char* const hosts[] = {"127.0.0.1", "tls.example", "::1", "Host.Example"};
    const std::string host = hosts[(flags >> 1) & 3];
    const int answers[] = {plat::CERT_CANCEL, plat::CERT_ONCE, plat::CERT_ALWAYS, plat::CERT_REPLACE};
    const int answer = answers[(flags >> 3) & 3];
    const std::string pinned = flags & 32 ? "SHA256:" + std::string(64, '0') : "";

    Maker m(data + 1, size - 1);
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    const std::string serial = m.Piece();
    BIGNUM* number = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.data()), static_cast<int>(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    X509_NAME* subject = m.Name();
    X509_set_subject_name(cert, subject);
    X509_NAME_free(subject);
    X509_NAME* issuer = m.Name();
    X509_set_issuer_name(cert, flags & 128 ? X509_get_subject_name(keys.authority) : issuer);
    X509_NAME_free(issuer);
    for (int i = 0; i < 2; ++i) {
        ASN1_TIME* t = m.Time();
        if (t) (i == 0 ? X509_set1_notBefore : X509_set1_notAfter)(cert, t);
        ASN1_TIME_free(t);
    }
    X509_set_pubkey(cert, keys.hostKey);
    m.Extensions(cert);
    X509_sign(cert, flags & 64 ? keys.hostKey : keys.authorityKey, EVP_sha256());
    const std::string der = tlspeer::Der(cert);
    if (der.empty()) {
        X509_free(cert);
        return 0;
    }

    tlspeer::StartApplication(host, pinned);
    fake::Rec().certificateAnswers.push_back(answer);
    tlspeer::Server server(flags & 1 ? TLS1_3_VERSION : TLS1_2_VERSION, cert, keys.hostKey);
    if (server.Failed()) {  // a certificate the server's library does not take: no handshake to look at
        X509_free(cert);
        fake::App().connection.Disconnect();
        return 0;
    }
    if (!tlspeer::Settle(server)) Fail("no rest after the handshake");
    const fake::Recorder& r = fake::Rec();
    const std::string status = LinkText(fake::App().connection.link);
    for (const std::string& text : {r.title, status})
        if (text.find("uccess") != std::string::npos) Fail("\"" + text + "\"");
    if (r.certificateBoxes.size() > 1) Fail("more than one box for one connection");
    const std::string fingerprint = tlspeer::Fingerprint(der);
    if (r.certificateBoxes.empty()) {
        // No question: the certificate verifies, or is the one stored, or the handshake failed.
        if (fake::App().connection.connected && !Verifies(cert, host)) Fail("a certificate that does not verify went through unasked");
        if (!fake::App().connection.connected && fake::App().connection.link.state != LinkState::TlsFailed && fake::App().connection.link.state != LinkState::Broken)
            Fail("the attempt ended as [" + status + "]");
        X509_free(cert);
        fake::App().connection.Disconnect();
        return 0;
    }
    const fake::CertificateCall& box = r.certificateBoxes[0];
    std::string what;
    if (Shows(box.sentence, what)) Fail(what + " in the sentence");
    const std::vector<std::string> lines = Split(box.details);
    if (lines.size() != 4) Fail("the details have " + std::to_string(lines.size()) + " lines");
    const std::string prefixes[] = {"Subject: ", "Issuer: ", "Valid from ", "SHA-256 fingerprint: "};
    for (int i = 0; i < 4; ++i) {
        if (lines[static_cast<std::size_t>(i)].compare(0, prefixes[i].size(), prefixes[i]) != 0) Fail("the details' line " + std::to_string(i));
        if (Shows(lines[static_cast<std::size_t>(i)], what)) Fail(what + " in the details' line " + std::to_string(i));
    }
    const std::string validity = lines[2].substr(prefixes[2].size());
    const std::size_t to = validity.find(" to ");
    if (to == std::string::npos || !IsDate(validity.substr(0, to)) || !IsDate(validity.substr(to + 4)))
        Fail("the validity [" + validity + "]");
    if (lines[3] != prefixes[3] + fingerprint) Fail("the fingerprint is not the certificate's");
    if (box.changed != !pinned.empty()) Fail("a box for a changed certificate, or not");
    if (box.changed && box.sentence != "The certificate of " + host + " has changed: " + pinned + " is stored, " +
                                           fingerprint + " is presented")
        Fail("the sentence of a changed certificate [" + box.sentence + "]");
    const std::string wrongName = "The certificate is for ";
    const std::string notFor = ", not for " + host;
    if (box.sentence.compare(0, wrongName.size(), wrongName) == 0 && box.sentence.size() >= wrongName.size() + notFor.size() &&
        box.sentence.compare(box.sentence.size() - notFor.size(), notFor.size(), notFor) == 0) {
        const std::string name = box.sentence.substr(wrongName.size(), box.sentence.size() - wrongName.size() - notFor.size());
        if (name == host) Fail("the box says the certificate is for the host and not for it");
    }
    // The answer does what it says.
    const bool goesOn = box.changed ? answer == plat::CERT_REPLACE : answer == plat::CERT_ONCE || answer == plat::CERT_ALWAYS;
    const bool stores = box.changed ? answer == plat::CERT_REPLACE : answer == plat::CERT_ALWAYS;
    if (goesOn != (fake::App().connection.connected == 1)) Fail("the answer " + std::to_string(answer) + " leaves [" + status + "]");
    if (!goesOn && fake::App().connection.link.state != LinkState::Untrusted) Fail("a certificate not trusted ends as [" + status + "]");
    if (stores) {
        AppSettings again;
        again.ReadSettings();
        if (again.PinnedCertificate(PinKey(host, 992)) != fingerprint) Fail("the certificate stored does not read back");
    }
    X509_free(cert);
    fake::App().connection.Disconnect();
    return 0;
}
