// The TLS link on Windows: Schannel through SSPI (secur32.dll) for the handshake and the stream, and
// the certificate's check through crypt32.dll, both loaded from System32 at run time, never imported.
#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <sspi.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "net/SocketLink.h"
#include "net/Sockets.h"
#include "net/TlsLink.h"
#include "net/TrustDecision.h"
#include "base/ErrorWords.h"
#include "base/SystemLibrary.h"
#include "base/WideText.h"

namespace {

// A function of crypt32.dll, which is taken from System32 by its full path.
template <typename F>
F Crypt32(const char* name) {
    return winui::SystemFunction<F>(L"crypt32.dll", name);
}

// The functions of crypt32.dll the check uses.
struct Crypt {
    decltype(&CertGetCertificateChain) getChain;
    decltype(&CertVerifyCertificateChainPolicy) verifyPolicy;
    decltype(&CertFreeCertificateChain) freeChain;
    decltype(&CertFreeCertificateContext) freeContext;
    decltype(&CertCreateCertificateContext) createContext;
    decltype(&CertOpenStore) openStore;
    decltype(&CertCloseStore) closeStore;
    decltype(&CertAddStoreToCollection) addToCollection;
    decltype(&CertAddCertificateContextToStore) addToStore;
    decltype(&CertNameToStrW) nameToString;
    decltype(&CertFindExtension) findExtension;
    decltype(&CryptDecodeObjectEx) decode;
    decltype(&CryptHashCertificate2) hash;
    bool ok = false;
};

const Crypt& CryptApi() {
    static const Crypt api = [] {
        Crypt c{Crypt32<decltype(c.getChain)>("CertGetCertificateChain"),
                Crypt32<decltype(c.verifyPolicy)>("CertVerifyCertificateChainPolicy"),
                Crypt32<decltype(c.freeChain)>("CertFreeCertificateChain"),
                Crypt32<decltype(c.freeContext)>("CertFreeCertificateContext"),
                Crypt32<decltype(c.createContext)>("CertCreateCertificateContext"),
                Crypt32<decltype(c.openStore)>("CertOpenStore"),
                Crypt32<decltype(c.closeStore)>("CertCloseStore"),
                Crypt32<decltype(c.addToCollection)>("CertAddStoreToCollection"),
                Crypt32<decltype(c.addToStore)>("CertAddCertificateContextToStore"),
                Crypt32<decltype(c.nameToString)>("CertNameToStrW"),
                Crypt32<decltype(c.findExtension)>("CertFindExtension"),
                Crypt32<decltype(c.decode)>("CryptDecodeObjectEx"),
                Crypt32<decltype(c.hash)>("CryptHashCertificate2")};
        c.ok = c.getChain && c.verifyPolicy && c.freeChain && c.freeContext && c.createContext &&
               c.openStore && c.closeStore && c.addToCollection && c.addToStore && c.nameToString && c.findExtension &&
               c.decode && c.hash;
        return c;
    }();
    return api;
}

// SSPI's function table, from secur32.dll.
PSecurityFunctionTableW Sspi() {
    static const PSecurityFunctionTableW table = [] {
        auto init = winui::SystemFunction<INIT_SECURITY_INTERFACE_W>(L"secur32.dll", "InitSecurityInterfaceW");
        return init ? init() : nullptr;
    }();
    return table;
}

// SSPI's statuses are the system's codes; their words are shown without the full stop.
std::string SystemWords(long code) {
    std::string words = ErrorWords(static_cast<int>(code), ErrorCodes::System);
    while (!words.empty() && (words.back() == '.' || words.back() == ' ')) words.pop_back();
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lx", static_cast<unsigned long>(code));
    return words.empty() ? std::string("error ") + number : words + " (" + number + ")";
}

// The name whole, as the system writes it out, with any NUL in a value: never cut where a C string
// would end.
std::string NameText(CERT_NAME_BLOB* name) {
    const DWORD n = CryptApi().nameToString(X509_ASN_ENCODING, name, CERT_X500_NAME_STR, nullptr, 0);
    if (n <= 1) return {};
    std::vector<wchar_t> text(n);
    const DWORD got = CryptApi().nameToString(X509_ASN_ENCODING, name, CERT_X500_NAME_STR, text.data(), n);
    return got > 1 ? ToUtf8(text.data(), static_cast<int>(got - 1)) : std::string();
}

// The subject's first common name whole, from the decoded name (its values with their lengths).
std::string CommonName(PCCERT_CONTEXT cert) {
    CERT_NAME_INFO* info = nullptr;
    DWORD n = 0;
    const CERT_NAME_BLOB& subject = cert->pCertInfo->Subject;
    if (!CryptApi().decode(X509_ASN_ENCODING, X509_UNICODE_NAME, subject.pbData, subject.cbData, CRYPT_DECODE_ALLOC_FLAG,
                           nullptr, &info, &n))
        return {};
    std::string name;
    bool found = false;
    for (DWORD r = 0; r < info->cRDN && !found; ++r) {
        for (DWORD a = 0; a < info->rgRDN[r].cRDNAttr && !found; ++a) {
            const CERT_RDN_ATTR& attr = info->rgRDN[r].rgRDNAttr[a];
            if (std::strcmp(attr.pszObjId, szOID_COMMON_NAME) != 0) continue;
            found = true;
            const auto* text = reinterpret_cast<const wchar_t*>(attr.Value.pbData);
            int units = static_cast<int>(attr.Value.cbData / sizeof(wchar_t));
            if (units > 0 && text[units - 1] == L'\0') --units;  // the terminator, which wine counts
            name = ToUtf8(text, units);
        }
    }
    LocalFree(info);
    return name;
}

std::string DateText(const FILETIME& time) {
    SYSTEMTIME t{};
    // The conversion keeps the time in UTC, so the day may differ from the local one by one.
    FileTimeToSystemTime(&time, &t);
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    return text;
}

std::string Fingerprint(PCCERT_CONTEXT cert) {
    BYTE digest[32];
    DWORD n = sizeof digest;
    // A SHA-256 digest fills the 32 bytes exactly. The text has the form that the OpenSSL link
    // makes, so the same certificate reads alike on both platforms.
    if (!CryptApi().hash(L"SHA256", 0, nullptr, cert->pbCertEncoded, cert->cbCertEncoded, digest, &n)) return "SHA256:?";
    std::string text = "SHA256:";
    char hex[3];
    for (DWORD i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        text += hex;
    }
    return text;
}

std::string AddressText(const CRYPT_DATA_BLOB& ip) {
    char text[64] = "";
    // Only the lengths of an IPv4 and an IPv6 address are turned into text; any other gives an
    // empty one, and FirstName looks further.
    if (ip.cbData == 4 || ip.cbData == 16) inet_ntop(ip.cbData == 4 ? AF_INET : AF_INET6, ip.pbData, text, sizeof text);
    return text;
}

// The certificate's alternative names, decoded; null without them. Freed with LocalFree.
CERT_ALT_NAME_INFO* AltNames(PCCERT_CONTEXT cert) {
    const CERT_INFO* info = cert->pCertInfo;
    PCERT_EXTENSION ext = CryptApi().findExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD n = 0;
    // The flag makes the decoder allocate the result in one block, names included, so one
    // LocalFree releases it all and no pointer into it may be kept.
    if (ext && CryptApi().decode(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData, ext->Value.cbData,
                                 CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &n))
        return names;
    return nullptr;
}

std::string FirstName(PCCERT_CONTEXT cert) {
    std::string name;
    if (CERT_ALT_NAME_INFO* names = AltNames(cert)) {
        for (DWORD i = 0; i < names->cAltEntry && name.empty(); ++i) {
            const CERT_ALT_NAME_ENTRY& e = names->rgAltEntry[i];
            if (e.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME) name = ToUtf8(e.pwszDNSName);
            if (e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS) name = AddressText(e.IPAddress);
        }
        LocalFree(names);
    }
    return name.empty() ? CommonName(cert) : name;
}

// Whether the certificate has alternative names of DNS: then its common name is not matched.
bool HasDnsNames(PCCERT_CONTEXT cert) {
    bool found = false;
    if (CERT_ALT_NAME_INFO* names = AltNames(cert)) {
        for (DWORD i = 0; i < names->cAltEntry; ++i)
            if (names->rgAltEntry[i].dwAltNameChoice == CERT_ALT_NAME_DNS_NAME) found = true;
        LocalFree(names);
    }
    return found;
}

// Whether one of the certificate's IP address entries is the address connected to: Schannel's SSL
// policy compares names only.
bool HasAddress(PCCERT_CONTEXT cert, const std::string& host) {
    BYTE want[16];
    const bool v6 = host.find(':') != std::string::npos;
    // Comparing bytes instead of text lets different spellings of one address match, such as ::1
    // and 0:0:0:0:0:0:0:1. A host that does not parse as an address matches nothing.
    if (inet_pton(v6 ? AF_INET6 : AF_INET, host.c_str(), want) != 1) return false;
    const DWORD size = v6 ? 16 : 4;
    bool found = false;
    if (CERT_ALT_NAME_INFO* names = AltNames(cert)) {
        for (DWORD i = 0; i < names->cAltEntry; ++i) {
            const CERT_ALT_NAME_ENTRY& e = names->rgAltEntry[i];
            if (e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && e.IPAddress.cbData == size &&
                std::memcmp(e.IPAddress.pbData, want, size) == 0)
                found = true;
        }
        LocalFree(names);
    }
    return found;
}

// The SSL policy's checks to leave out (wininet.h's SECURITY_FLAG_IGNORE_UNKNOWN_CA and
// SECURITY_FLAG_IGNORE_CERT_DATE_INVALID).
constexpr DWORD IGNORE_UNKNOWN_CA = 0x00000100;
constexpr DWORD IGNORE_CERT_DATE_INVALID = 0x00002000;

bool SameBytes(PCCERT_CONTEXT cert, const std::vector<BYTE>& der) {
    // The sizes are compared first, so that memcmp stays within both buffers.
    return cert->cbCertEncoded == der.size() && std::memcmp(cert->pbCertEncoded, der.data(), der.size()) == 0;
}

}  // namespace

// CAFile's authorities in a memory store of their own, and their bytes, by which a root that Windows
// does not trust is told to be one of them.
class TlsAuthorities {
public:
    TlsAuthorities() : store(CryptApi().openStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr)) {}
    ~TlsAuthorities() {
        if (store) CryptApi().closeStore(store, 0);
    }
    TlsAuthorities(const TlsAuthorities&) = delete;
    TlsAuthorities& operator=(const TlsAuthorities&) = delete;

    HCERTSTORE store;
    std::vector<std::vector<BYTE>> certificates;
};

std::shared_ptr<const TlsAuthorities> MakeAuthorities(std::vector<PemBlock>& blocks) {
    if (!CryptApi().ok) return nullptr;
    auto authorities = std::make_shared<TlsAuthorities>();
    if (!authorities->store) return nullptr;
    for (PemBlock& block : blocks) {
        if (!block.fault.empty()) continue;
        const DWORD size = static_cast<DWORD>(block.der.size());
        PCCERT_CONTEXT ca = CryptApi().createContext(X509_ASN_ENCODING, block.der.data(), size);
        if (!ca) {
            block.fault = "it is no certificate: " + SystemWords(static_cast<long>(GetLastError()));
            continue;
        }
        CryptApi().addToStore(authorities->store, ca, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        CryptApi().freeContext(ca);
        authorities->certificates.emplace_back(block.der.begin(), block.der.end());
    }
    return authorities;
}

namespace {

// The chain of the host's certificate checked: with CAFile's authorities beside the certificates the
// host sent. A root whose only fault is that Windows does not trust it counts as trusted when it is
// byte for byte one of CAFile's. The name is left to the SSL policy, an IP literal to HasAddress.
void Check(PCCERT_CONTEXT cert, const std::string& host, const TlsAuthorities* authorities, TlsOutcome& o) {
    const Crypt& c = CryptApi();
    static const std::vector<std::vector<BYTE>> none;
    const std::vector<std::vector<BYTE>>& extra = authorities ? authorities->certificates : none;
    HCERTSTORE all = c.openStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (authorities) c.addToCollection(all, authorities->store, 0, 0);
    if (cert->hCertStore) c.addToCollection(all, cert->hCertStore, 0, 1);
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    LPSTR usage[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usage;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!c.getChain(nullptr, cert, nullptr, all, &para, 0, nullptr, &chain)) {
        o.fault = CertFault::Other;
        o.faultText = SystemWords(static_cast<long>(GetLastError()));
    } else {
        DWORD status = chain->TrustStatus.dwErrorStatus;
        const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
        PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
        if (status & CERT_TRUST_IS_UNTRUSTED_ROOT) {
            for (const std::vector<BYTE>& der : extra)
                if (SameBytes(root, der)) status &= ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
        }
        status &= ~static_cast<DWORD>(CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION);
        const bool alone = simple->cElement == 1;
        if (status & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) {
            o.fault = alone && (status & CERT_TRUST_IS_UNTRUSTED_ROOT) ? CertFault::SelfSigned : CertFault::UnknownAuthority;
        } else if (status & CERT_TRUST_IS_NOT_TIME_VALID) {
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            o.fault = CompareFileTime(&now, &cert->pCertInfo->NotBefore) < 0 ? CertFault::NotYetValid : CertFault::Expired;
        } else if (status != 0) {
            o.fault = CertFault::Other;
            char text[48];
            std::snprintf(text, sizeof text, "chain status 0x%08lx", static_cast<unsigned long>(status));
            o.faultText = text;
        }
        SocketAddress numeric;
        const bool literal = NumericAddress(host, 0, numeric);
        std::wstring name = ToUtf16(host);
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.fdwChecks = IGNORE_UNKNOWN_CA | IGNORE_CERT_DATE_INVALID;  // both judged above
        ssl.pwszServerName = literal ? nullptr : name.data();
        CERT_CHAIN_POLICY_PARA policy{};
        policy.cbSize = sizeof policy;
        policy.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG | CERT_CHAIN_POLICY_IGNORE_ALL_NOT_TIME_VALID_FLAGS;
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS result{};
        result.cbSize = sizeof result;
        const bool checked = c.verifyPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result) != 0;
        // A common name with a control in it (a NUL, say) is no match, whatever the policy made of it.
        const bool taintedName = !literal && !HasDnsNames(cert) && UnmatchableName(CommonName(cert));
        const bool noMatch = checked && result.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH);
        const bool wrongName = literal ? !HasAddress(cert, host) : taintedName || noMatch;
        if (wrongName && (o.fault == CertFault::None || o.fault > CertFault::WrongName)) {
            o.fault = CertFault::WrongName;
            o.faultText = "the name does not match";
        } else if (o.fault == CertFault::None && checked && result.dwError != 0 && !literal) {
            o.fault = CertFault::Other;
            o.faultText = SystemWords(static_cast<long>(result.dwError));
        }
        c.freeChain(chain);
    }
    c.closeStore(all, 0);
}

std::string VersionText(DWORD protocol) {
    if (protocol & SP_PROT_TLS1_3_CLIENT) return "TLS 1.3";
    if (protocol & SP_PROT_TLS1_2_CLIENT) return "TLS 1.2";
    return "TLS (protocol 0x" + std::to_string(protocol) + ")";
}

std::string CipherText(const SecPkgContext_ConnectionInfo& info) {
    const char* name = "cipher";
    // An algorithm not listed keeps the general word; the number printed after it still identifies
    // the algorithm.
    switch (info.aiCipher) {
    case CALG_AES_128: name = "AES-128"; break;
    case CALG_AES_256: name = "AES-256"; break;
    case CALG_AES: name = "AES"; break;
    default: break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s (%lu bits, algorithm 0x%04x)", name, static_cast<unsigned long>(info.dwCipherStrength),
                  static_cast<unsigned>(info.aiCipher));
    return text;
}

// What a failed handshake means to the user.
std::string HandshakeText(SECURITY_STATUS status) {
    switch (status) {
    // A host that does not speak TLS sends bytes that Schannel cannot read as a handshake message,
    // which comes back as one of these codes.
    case SEC_E_ILLEGAL_MESSAGE:
    case SEC_E_INVALID_TOKEN:
    case SEC_E_DECRYPT_FAILURE: return HandshakeFailureText(HandshakeFault::NotTls, "");
    case SEC_E_UNSUPPORTED_FUNCTION:
    case SEC_E_ALGORITHM_MISMATCH: return HandshakeFailureText(HandshakeFault::NoCommonVersion, "");
    default: return HandshakeFailureText(HandshakeFault::Other, SystemWords(status));
    }
}

constexpr int READ_CHUNK = 16 * 1024 + 512;  // one TLS record and then some
// Manual validation keeps Schannel from refusing the certificate itself, so that Check can judge
// it and the user can be asked. Since Schannel allocates the tokens it makes, TakeToken must free
// them.
constexpr unsigned long REQUESTS = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                   ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;

class SchannelLink : public SocketLink {
public:
    SchannelLink(int s, SocketWatches& socketWatches, const TlsConfig& c, CredHandle credentials)
        : SocketLink(s, socketWatches), config(c), cred(credentials) {
        watches.WatchWrites(sock, true);  // the hello goes out at the first room to write
    }
    ~SchannelLink() override {
        *alive = false;
        if (haveContext) Sspi()->DeleteSecurityContext(&ctx);
        Sspi()->FreeCredentialsHandle(&cred);
    }

    // While a later handshake is under way the records that come are its own, not the stream's. A
    // record received whole is decrypted before the socket is read again.
    int Read(std::uint8_t* buffer, int n) override {
        if (!established || n <= 0 || Ending()) return 0;
        if (plain.empty() && !renegotiating && !Decrypt()) {
            Fill();
            Decrypt();
        }
        const int count = static_cast<int>(std::min<std::size_t>(plain.size(), static_cast<std::size_t>(n)));
        std::memcpy(buffer, plain.data(), static_cast<std::size_t>(count));
        plain.erase(plain.begin(), plain.begin() + count);
        return count;
    }

    // A record once made is sent whole: what the socket does not take now waits in pending and goes
    // first at the next write. During a later handshake nothing is written: the write waits for the
    // host's bytes that end it, not for room to write.
    int Write(const std::uint8_t* data, int n) override {
        if (!established || Ending()) return -1;
        if (!SendPending()) return failure.empty() ? 0 : -1;
        if (n <= 0) return 0;
        if (renegotiating) {
            writeWaitsForRead = true;
            Rewatch();
            return 0;
        }
        const int chunk = std::min<int>(n, static_cast<int>(sizes.cbMaximumMessage));
        std::vector<char> record(sizes.cbHeader + static_cast<unsigned>(chunk) + sizes.cbTrailer);
        std::memcpy(record.data() + sizes.cbHeader, data, static_cast<std::size_t>(chunk));
        SecBuffer parts[4] = {{sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                              {static_cast<unsigned long>(chunk), SECBUFFER_DATA, record.data() + sizes.cbHeader},
                              {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes.cbHeader + chunk},
                              {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, parts};
        const SECURITY_STATUS status = Sspi()->EncryptMessage(&ctx, 0, &desc, 0);
        if (status != SEC_E_OK) {
            failure = SystemWords(status);
            Rewatch();
            return -1;
        }
        pending.insert(pending.end(), record.data(), record.data() + parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer);
        SendPending();
        return failure.empty() ? chunk : -1;
    }

    void WantWrites(bool on) override {
        writesWanted = on;
        if (established) Rewatch();
    }
    void WantReads(bool on) override {
        readsWanted = on;
        Rewatch();
    }

    // Bytes received and not yet taken from the buffer, decrypted bytes, or a whole record; during a
    // later handshake only the received bytes, which its steps take.
    bool Buffered() const override {
        if (!established || Ending()) return false;
        return fromSocket.Holds() || (!renegotiating && (!plain.empty() || WholeRecord()));
    }

    // The one told may close the link, so nothing of the link is touched after a telling unless it is
    // still alive.
    void SocketEvent(LinkEvents& to, int event, int error) override {
        if (error != 0) {
            TellSocketEvent(to, event, error);
            return;
        }
        if (!established) {
            Handshake(to, event);
            return;
        }
        if (Ending()) {
            TellEnd(to);
            return;
        }
        const std::shared_ptr<bool> live = alive;
        if (event == SN_WRITE) {
            SendPending();
            if (!writeWaitsForRead) to.LinkWritable();
            if (*live) TellEnd(to);
            return;
        }
        // The host's end may follow its last records closely: they are read before it is told.
        if (event == SN_CLOSE) {
            while (Fill()) {
            }
            peerGone = true;
        } else if (renegotiating) {
            Fill();
        }
        if (renegotiating) Renegotiate();
        if (!renegotiating && writeWaitsForRead && !Ending()) {
            writeWaitsForRead = false;
            Rewatch();
            to.LinkWritable();
            if (!*live) return;
        }
        // One read for a notice of the host's bytes: the platform reads on while the link is
        // Buffered. At the host's end all that is left is read before the end is told.
        if (readsWanted && !Ending()) {
            to.LinkReadable();
            while (event == SN_CLOSE && *live && readsWanted && !Ending() && Buffered()) to.LinkReadable();
        }
        if (*live) {
            Rewatch();
            TellEnd(to);
        }
    }

private:
    // What the socket has now, through the receive buffer, after what came before; false when nothing
    // came.
    bool Fill() {
        char chunk[READ_CHUNK];
        const int got = fromSocket.Receive(sock, chunk, sizeof chunk);
        if (got > 0) incoming.insert(incoming.end(), chunk, chunk + got);
        if (got == 0) peerGone = true;
        return got > 0;
    }

    // Whether incoming begins with a whole record: its five bytes of header, and the length they give.
    bool WholeRecord() const {
        constexpr std::size_t HEADER = 5;
        if (incoming.size() < HEADER) return false;
        const std::size_t length = static_cast<std::size_t>(static_cast<std::uint8_t>(incoming[3])) << 8 |
                                   static_cast<std::uint8_t>(incoming[4]);
        return incoming.size() >= HEADER + length;
    }

    // One record of incoming decrypted into plain; false when no whole record waits.
    bool Decrypt() {
        if (incoming.empty() || Ending() || renegotiating) return false;
        SecBuffer parts[4] = {{static_cast<unsigned long>(incoming.size()), SECBUFFER_DATA, incoming.data()},
                              {0, SECBUFFER_EMPTY, nullptr},
                              {0, SECBUFFER_EMPTY, nullptr},
                              {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, parts};
        const SECURITY_STATUS status = Sspi()->DecryptMessage(&ctx, &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) return false;
        if (status == SEC_I_CONTEXT_EXPIRED) {
            ended = true;
            return false;
        }
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE) {
            failure = SystemWords(status);
            return false;
        }
        std::vector<char> rest;
        for (const SecBuffer& b : parts) {
            if (b.BufferType == SECBUFFER_DATA)
                plain.insert(plain.end(), static_cast<char*>(b.pvBuffer), static_cast<char*>(b.pvBuffer) + b.cbBuffer);
            if (b.BufferType == SECBUFFER_EXTRA)
                rest.assign(static_cast<char*>(b.pvBuffer), static_cast<char*>(b.pvBuffer) + b.cbBuffer);
        }
        incoming.swap(rest);
        if (status == SEC_I_RENEGOTIATE) {
            renegotiating = true;
            Renegotiate();
        }
        return true;
    }

    // A handshake after the first: TLS 1.2's renegotiation, or TLS 1.3's session tickets and key
    // updates, which Schannel reports alike. Its steps take what came until it ends; what follows is
    // the stream's again, once the host's certificate is found to be the one decided on.
    void Renegotiate() {
        while (renegotiating && !Ending()) {
            const SECURITY_STATUS status = Step();
            SendPending();
            if (status == SEC_E_OK) {
                renegotiating = false;
                CheckCertificate();
                return;
            }
            if (status == SEC_E_INCOMPLETE_MESSAGE) return;
            if (status != SEC_I_CONTINUE_NEEDED) {
                failure = SystemWords(status);
                return;
            }
            if (incoming.empty()) return;  // the host's answer is still to come
        }
    }

    // After a handshake of TLS 1.2 the certificate must be the first one, byte for byte. TLS 1.3 has
    // no renegotiation: its messages after the handshake carry no certificate.
    void CheckCertificate() {
        SecPkgContext_ConnectionInfo info{};
        if (Sspi()->QueryContextAttributesW(&ctx, SECPKG_ATTR_CONNECTION_INFO, &info) == SEC_E_OK &&
            (info.dwProtocol & SP_PROT_TLS1_3_CLIENT))
            return;
        PCCERT_CONTEXT cert = nullptr;
        const bool got = Sspi()->QueryContextAttributesW(&ctx, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) == SEC_E_OK;
        const bool same = got && cert && SameBytes(cert, decided);
        if (cert) CryptApi().freeContext(cert);
        if (!same) changed = true;
    }

    // One step of the handshake on what came: its answer waits in pending, and what it left unread of
    // incoming stays there (all of it while the message is incomplete).
    SECURITY_STATUS Step() {
        std::wstring target = ToUtf16(config.host);
        SecBuffer in[2] = {{static_cast<unsigned long>(incoming.size()), SECBUFFER_TOKEN, incoming.data()},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc outDesc{SECBUFFER_VERSION, 1, out};
        unsigned long got = 0;
        const bool first = !haveContext;
        const SECURITY_STATUS status =
            Sspi()->InitializeSecurityContextW(&cred, first ? nullptr : &ctx, target.data(), REQUESTS, 0, 0,
                                               first ? nullptr : &inDesc, 0, &ctx, &outDesc, &got, nullptr);
        haveContext = true;
        TakeToken(out[0]);
        if (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK) KeepExtra(in[1]);
        return status;
    }

    // A token the handshake made goes out after what waits already.
    void TakeToken(SecBuffer& token) {
        if (!token.pvBuffer) return;
        const char* bytes = static_cast<const char*>(token.pvBuffer);
        pending.insert(pending.end(), bytes, bytes + token.cbBuffer);
        Sspi()->FreeContextBuffer(token.pvBuffer);
    }

    // What the handshake left of incoming unread: the start of what comes next.
    void KeepExtra(const SecBuffer& extra) {
        // The unread bytes are the last ones of incoming, and only their count is used. If 300
        // bytes came and 80 are left, the first 220 are erased.
        if (extra.BufferType == SECBUFFER_EXTRA && extra.cbBuffer > 0)
            incoming.erase(incoming.begin(), incoming.end() - static_cast<long>(extra.cbBuffer));
        else
            incoming.clear();
    }

    // False while bytes of a record still wait for the socket.
    bool SendPending() {
        while (!pending.empty()) {
            const int sent = SendSocket(sock, pending.data(), static_cast<int>(pending.size()));
            if (sent < 0) {
                if (!WouldBlock(SocketError())) failure = SocketErrorText(SocketError());
                watches.WatchWrites(sock, true);
                return false;
            }
            pending.erase(pending.begin(), pending.begin() + sent);
        }
        return true;
    }

    // Each step takes what came and answers with what the next one needs. The host's first byte
    // decides at once whether it speaks TLS: a telnet host's first bytes would otherwise be waited on
    // as the start of a long record.
    void Handshake(LinkEvents& to, int event) {
        if (event == SN_READ || event == SN_CLOSE) Fill();
        if (!started && !incoming.empty()) {
            started = true;
            if (!StartsTls(static_cast<std::uint8_t>(incoming[0]))) {
                Fail(to, HandshakeFailureText(HandshakeFault::NotTls, ""));
                return;
            }
        }
        if (!SendPending()) return;
        if (haveContext && incoming.empty()) {
            if (peerGone) Fail(to, HandshakeFailureText(HandshakeFault::Closed, ""));
            return;
        }
        const SECURITY_STATUS status = Step();
        SendPending();
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (peerGone) Fail(to, HandshakeFailureText(HandshakeFault::Closed, ""));
            return;
        }
        if (status == SEC_I_CONTINUE_NEEDED) {
            watches.WatchWrites(sock, !pending.empty());
            if (!incoming.empty()) Handshake(to, SN_WRITE);
            return;
        }
        if (status != SEC_E_OK) {
            Fail(to, HandshakeText(status));
            return;
        }
        Secured(to);
    }

    void Secured(LinkEvents& to) {
        established = true;
        Rewatch();
        Sspi()->QueryContextAttributesW(&ctx, SECPKG_ATTR_STREAM_SIZES, &sizes);
        TlsOutcome o;
        SecPkgContext_ConnectionInfo info{};
        if (Sspi()->QueryContextAttributesW(&ctx, SECPKG_ATTR_CONNECTION_INFO, &info) == SEC_E_OK) {
            o.version = VersionText(info.dwProtocol);
            o.cipher = CipherText(info);
        }
        // The suite's name where Schannel gives it (Windows 10 and wine do), as the system writes it.
        SecPkgContext_CipherInfo suite{};
        if (Sspi()->QueryContextAttributesW(&ctx, SECPKG_ATTR_CIPHER_INFO, &suite) == SEC_E_OK && suite.szCipherSuite[0])
            o.cipher = ToUtf8(suite.szCipherSuite);
        PCCERT_CONTEXT cert = nullptr;
        if (Sspi()->QueryContextAttributesW(&ctx, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) == SEC_E_OK && cert) {
            o.certificate = PeerCertificate{NameText(&cert->pCertInfo->Subject), NameText(&cert->pCertInfo->Issuer),
                                            DateText(cert->pCertInfo->NotBefore), DateText(cert->pCertInfo->NotAfter),
                                            Fingerprint(cert), FirstName(cert)};
            decided.assign(cert->pbCertEncoded, cert->pbCertEncoded + cert->cbCertEncoded);
            Check(cert, config.host, config.authorities.get(), o);
            CryptApi().freeContext(cert);
        } else {
            o.fault = CertFault::Other;
            o.faultText = "no certificate";
        }
        to.LinkSecured(o);
    }

    void Fail(LinkEvents& to, const std::string& why) {
        to.LinkEnded({LinkEnd::TlsFailed, 0, why});  // a copy: the one told may close the link
    }

    bool Ending() const { return changed || !failure.empty() || ended; }

    // Reads are watched while wanted and while a later handshake or a write waits for them; writes
    // while a record waits for the socket, while the session has bytes that can be written now, and
    // while an end is still to be told, so that its notification comes at once.
    void Rewatch() {
        watches.WatchReads(sock, readsWanted || renegotiating || writeWaitsForRead);
        if (established) watches.WatchWrites(sock, !pending.empty() || (writesWanted && !writeWaitsForRead) || Ending());
    }

    // Another certificate ends the session; so does the host's close notice or its end, and a failure
    // of the stream breaks it.
    void TellEnd(LinkEvents& to) {
        if (changed) {
            watches.Forget(sock);
            to.LinkEnded({LinkEnd::CertificateChanged});
        } else if (!failure.empty()) {
            Fail(to, failure);
        } else if (ended || (peerGone && incoming.empty() && plain.empty() && !fromSocket.Holds())) {
            watches.Forget(sock);
            to.LinkEnded({LinkEnd::Closed});
        }
    }

    TlsConfig config;
    CredHandle cred;
    CtxtHandle ctx{};
    bool haveContext = false;
    bool established = false;
    bool started = false;  // the host's first byte came
    bool readsWanted = true;
    bool writesWanted = false;
    bool renegotiating = false;      // a handshake after the first is under way
    bool writeWaitsForRead = false;  // a write came during it
    bool changed = false;            // it presented another certificate
    bool ended = false;
    bool peerGone = false;
    SecPkgContext_StreamSizes sizes{};
    std::vector<BYTE> decided;   // the first handshake's certificate
    std::vector<char> incoming;  // received, not yet decrypted
    std::vector<char> plain;     // decrypted, not yet read
    std::vector<char> pending;   // made, not yet sent
    std::string failure;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<Link> MakeTlsLink(int s, SocketWatches& watches, const TlsConfig& config, std::string& why) {
    if (!Sspi() || !CryptApi().ok) {
        why = "TLS is not available: secur32.dll or crypt32.dll is missing";
        return nullptr;
    }
    SCHANNEL_CRED settings{};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    settings.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
    settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    CredHandle cred;
    TimeStamp expiry;
    wchar_t package[] = UNISP_NAME_W;
    SECURITY_STATUS status = Sspi()->AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &settings,
                                                                nullptr, nullptr, &cred, &expiry);
    if (status != SEC_E_OK) {
        settings.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;  // a Schannel without TLS 1.3
        status = Sspi()->AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &settings, nullptr,
                                                   nullptr, &cred, &expiry);
    }
    if (status != SEC_E_OK) {
        why = HandshakeFailureText(HandshakeFault::Other, SystemWords(status));
        return nullptr;
    }
    return std::make_unique<SchannelLink>(s, watches, config, cred);
}

#endif
