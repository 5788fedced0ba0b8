// The blocks of a PEM text, as CAFile holds them: found line by line and their base64 decoded, so that
// a damaged block is told and passed over while the blocks after it still count.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "net/TlsLink.h"

namespace {

// The value of a base64 digit; -1 for any other character.
int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes of a block's base64 lines, blanks and line ends aside; the fault in words when it is no
// whole base64.
std::string Decode(const std::string& body, std::vector<std::uint8_t>& bytes) {
    std::string digits;
    digits.reserve(body.size());
    for (char c : body)
        if (!Blank(c)) digits += c;
    std::size_t end = digits.size();
    while (end > 0 && digits[end - 1] == '=' && digits.size() - end < 2) --end;
    if (digits.empty()) return "it holds no data";
    for (std::size_t i = 0; i < end; ++i)
        if (DigitValue(digits[i]) < 0) return "it is not base64";
    if (digits.size() % 4 != 0) return "its base64 is cut short";
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < end; ++i) {
        bits = (bits << 6) | static_cast<unsigned>(DigitValue(digits[i]));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    return {};
}

// The label of a BEGIN or END line ("-----BEGIN CERTIFICATE-----" is CERTIFICATE), blanks after the
// line aside; false for any other line.
bool Boundary(std::string_view line, std::string_view head, std::string_view& label) {
    constexpr std::string_view tail = "-----";
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    if (line.size() < head.size() + tail.size() || line.substr(0, head.size()) != head ||
        line.substr(line.size() - tail.size()) != tail)
        return false;
    label = line.substr(head.size(), line.size() - tail.size() - head.size());
    return true;
}

}  // namespace

std::vector<PemBlock> PemCertificates(const std::string& whole) {
    const std::string_view text = whole;
    std::vector<PemBlock> blocks;
    int number = 0;
    bool inside = false;
    std::string_view label;
    std::string body;
    auto cutOff = [&] {
        if (inside && label == "CERTIFICATE") blocks.push_back({number, {}, "it has no END line"});
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t stop = text.find('\n', at);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view line = text.substr(at, stop - at);
        at = stop + 1;
        std::string_view found;
        if (Boundary(line, "-----BEGIN ", found)) {
            cutOff();
            inside = true;
            label = found;
            body.clear();
            ++number;
        } else if (inside && Boundary(line, "-----END ", found) && found == label) {
            inside = false;
            if (label != "CERTIFICATE") continue;
            PemBlock block{number, {}, {}};
            block.fault = Decode(body, block.der);
            if (!block.fault.empty()) block.der.clear();
            blocks.push_back(std::move(block));
        } else if (inside && label == "CERTIFICATE") {
            body.append(line);
        }
    }
    cutOff();
    return blocks;
}
