// Hosts and ports as typed, numeric addresses converted without a lookup, and the lookup of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/Address.h"
#include "net/Sockets.h"

namespace {

TEST(HostAndPort, EveryFormInOneTable) {
    struct Case {
        std::string text;
        bool ok;
        std::string host;
        int port;
    };
    const Case cases[] = {
        {"myhost", true, "myhost", 0},
        {"10.0.0.5", true, "10.0.0.5", 0},
        {"myhost:2323", true, "myhost", 2323},
        {"10.0.0.5:23", true, "10.0.0.5", 23},
        {"::1", true, "::1", 0},
        {"fe80::1%eth0", true, "fe80::1%eth0", 0},
        {"2001:db8::7", true, "2001:db8::7", 0},
        {"[::1]", true, "::1", 0},
        {"[::1]:2323", true, "::1", 2323},
        {"[fe80::1%eth0]:65535", true, "fe80::1%eth0", 65535},
        {"[myhost]:1", true, "myhost", 1},
        {"myhost:80x", true, "myhost", 80},  // the port read the way atoi reads it
        {"", true, "", 0},
        {"[::1", true, "[::1", 0},  // no closing bracket: no literal
        {"myhost:", false, "myhost", 0},
        {"myhost:abc", false, "myhost", 0},
        {"myhost:0", false, "myhost", 0},
        {"myhost:65536", false, "myhost", 65536},
        {"myhost:99999", false, "myhost", 99999},
        {"myhost:-1", false, "myhost", -1},
        {"[::1]:", false, "::1", 0},
        {"[::1]:2147483647", false, "::1", 2147483647},
        {"[::1]:99999999999", false, "::1", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host = "before";
        int port = -7;
        EXPECT_EQ(SplitHostPort(c.text, host, port), c.ok);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
    for (int port : {0, -1, 65536, 99999, 2147483647}) EXPECT_FALSE(ValidPort(port)) << port;
    for (int port : {1, 23, 65535}) EXPECT_TRUE(ValidPort(port)) << port;
    EXPECT_EQ(Unbracketed("[::1]"), "::1");
    EXPECT_EQ(Unbracketed("::1"), "::1");
    EXPECT_EQ(Unbracketed("[x"), "[x");
}

// Dotted IPv4 as inet_addr reads it and IPv6 with or without a zone are addresses at once; anything
// else, brackets included, is a name for the lookup.
TEST(NumericAddresses, ConvertedWithoutALookup) {
    struct Case {
        std::string host;
        bool numeric;
        std::string text;  // as the log shows it
    };
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1"}, {"10.0.0.5", true, "10.0.0.5"}, {"0x7f.1", true, "127.0.0.1"},
        {"1.2.3", true, "1.2.0.3"},       {"::1", true, "::1"},           {"2001:db8::7", true, "2001:db8::7"},
        {"::ffff:10.0.0.1", true, "::ffff:10.0.0.1"},
        {"localhost", false, ""},         {"[::1]", false, ""},           {"", false, ""},
        {"::1::2", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        SocketAddress a;
        ASSERT_EQ(NumericAddress(c.host, 2323, a), c.numeric);
        if (c.numeric) {
            EXPECT_EQ(AddressText(a), c.text);
        }
    }
    SocketAddress zoned;
    EXPECT_TRUE(NumericAddress("fe80::1%1", 23, zoned));  // a zone by its number
    EXPECT_EQ(AddressText(zoned).rfind("fe80::1", 0), 0u);
}

TEST(NameLookup, EveryAddressOfANameOrNone) {
    const std::vector<SocketAddress> local = LookUpHost("localhost", 23);
    std::vector<std::string> texts;
    for (const SocketAddress& a : local) texts.push_back(AddressText(a));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "127.0.0.1"), texts.end());
    const std::vector<SocketAddress> broadcast = LookUpHost("255.255.255.255", 23);  // not dotted to inet_addr
    ASSERT_EQ(broadcast.size(), 1u);
    EXPECT_EQ(AddressText(broadcast[0]), "255.255.255.255");
    EXPECT_TRUE(LookUpHost("", 23).empty());
    EXPECT_TRUE(LookUpHost(std::string(64, 'a') + ".invalid", 23).empty());
}

}  // namespace
