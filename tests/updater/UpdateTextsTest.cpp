/*
 * Checks the plain texts behind the update window and the banner, and CUpdateSite::CanVisit, which
 * decides which addresses may be opened.
 */
#include "updater/UpdateMessages.h"
#include "updater/UpdateSite.h"

#include <gtest/gtest.h>

using updater::CUpdateMessages;
using updater::CUpdateRecord;
using updater::CUpdateSite;

namespace {

TEST(UpdateTextsTest, UpdateWindowTextUnderlinesTheTitle) {
    const CUpdateRecord record{"Corvane", "4.1.0.10", "13.01.2010", "https://example.invalid/",
                               "Faster log."};
    // Lines end in \r\n here; the star line matches the 16 characters of name, blank and version.
    EXPECT_EQ(CUpdateMessages::UpdateWindowText(record), "Corvane 4.1.0.10\r\n"
                                                         "****************\r\n"
                                                         "Date: 13.01.2010\r\n"
                                                         "\r\n"
                                                         "What's new:\r\n"
                                                         "\r\n"
                                                         "Faster log.");
}

TEST(UpdateTextsTest, BannerIsFollowedByFiftyOneDashesAndAnEmptyLine) {
    const std::string banner = CUpdateMessages::Banner();
    const std::string firstLine = banner.substr(0, banner.find('\n'));
    EXPECT_NE(firstLine.find("Renewer"), std::string::npos);
    EXPECT_NE(firstLine.find("1.0.1.0"), std::string::npos);
    // Everything after the first line must be exactly one line break, 51 dashes and a blank line.
    EXPECT_EQ(banner.substr(firstLine.size()), "\n" + std::string(51, '-') + "\n\n");
}

TEST(UpdateTextsTest, OnlyWebAddressesMayBeVisited) {
    const struct {
        const char* url;
        bool visit;
    } cases[] = {
        {"https://example.invalid/corvane", true},
        {"http://example.invalid", true},
        {"HTTPS://EXAMPLE.INVALID/", true},
        {"https://", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.invalid/", false},
        {"https://example.invalid/a b", false},
        {"https://example.invalid/\nfile:///", false},
        {" https://example.invalid/", false},
    };
    // Only http and https are accepted, in any letter case, and only with something after the
    // scheme's slashes; any blank, line break or leading space rejects the address.
    for (const auto& c : cases) {
        // Streaming the address names the failing case.
        EXPECT_EQ(CUpdateSite::CanVisit(c.url), c.visit) << c.url;
    }
}

} // namespace
