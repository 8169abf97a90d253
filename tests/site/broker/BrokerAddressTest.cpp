/*
 * Checks site::CBrokerAddress::Parse against two tables. Well-formed mqtt and mqtts URLs must give
 * the expected TLS flag, host, port and site, and the text from Format must parse back to the same
 * host. Malformed URLs must be refused with an error text that contains a given phrase. Every case
 * passes an error string, so a failure prints the URL together with the reason Parse gave.
 */
#include "site/broker/BrokerAddress.h"

#include <gtest/gtest.h>

namespace {

using site::CBrokerAddress;

// Without a port, the expected port follows the scheme: 1883 for mqtt and 8883 for mqtts. IPv6
// hosts are written in brackets but expected without them, so [fe80::1] gives host fe80::1.
TEST(BrokerAddressTest, ReadsHostPortAndSite) {
    const struct {
        const char* url;
        bool tls;
        const char* host;
        int port;
        const char* site;
    } cases[] = {
        {"mqtt://broker.local:1884/plant-7", false, "broker.local", 1884, "plant-7"},
        {"mqtt://broker.local/plant-7", false, "broker.local", 1883, "plant-7"},
        {"mqtts://broker.local/plant-7", true, "broker.local", 8883, "plant-7"},
        {"mqtts://10.0.0.2:9999/a", true, "10.0.0.2", 9999, "a"},
        {"mqtt://[::1]:1883/hall", false, "::1", 1883, "hall"},
        {"mqtt://[fe80::1]/hall", false, "fe80::1", 1883, "hall"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto address = CBrokerAddress::Parse(c.url, &error);
        ASSERT_TRUE(address) << c.url << ": " << error;
        EXPECT_EQ(address->tls, c.tls);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->site, c.site);
        // Round trip through Format and Parse; only the host is compared after it, so brackets
        // around an IPv6 host must survive Format.
        EXPECT_EQ(CBrokerAddress::Parse(CBrokerAddress::Format(*address), &error)->host, c.host);
    }
}

// Each reason is a fragment searched for in the error text, not the whole message. Ports 0 and
// 65536 are both refused, while 9999 and 1884 are accepted above.
TEST(BrokerAddressTest, RefusesWithAReason) {
    const struct {
        const char* url;
        const char* reason;
    } cases[] = {
        {"tcp://host/site", "starts with mqtt://"},
        {"mqtt://host", "names no site"},
        {"mqtt://host/", "site name is empty"},
        {"mqtt://host/a/b", "site name is empty or holds"},
        {"mqtt://host/+", "site name is empty or holds"},
        {"mqtt:///site", "names no host"},
        {"mqtt://host:0/site", "port is not a number"},
        {"mqtt://host:65536/site", "port is not a number"},
        {"mqtt://host:12ab/site", "port is not a number"},
        {"mqtt://host:/site", "port is not a number"},
        {"mqtt://[::1/site", "closing bracket"},
        {"mqtt://[::1]x/site", "unexpected text"},
        {"mqtt://me:pw@host/site", "do not belong in the site address"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CBrokerAddress::Parse(c.url, &error)) << c.url;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.url << ": " << error;
    }
}

} // namespace
