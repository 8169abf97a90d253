#pragma once
// A real broker on 127.0.0.1 with the site scheme registered, so that the library opens
// mqtt:// port names, and receivers that publish to its site "hall". Time stamps are read
// in the test time zone, put back to UTC afterwards.

#include "linkwell/PortSchemes.h"
#include "site/broker/SitePublisher.h"
#include "site/port/SitePortScheme.h"
#include "site/testing/TestBroker.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace site {

class SitePortFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UseTimeZone();
        ASSERT_TRUE(broker.Start()) << broker.Log();
        ASSERT_TRUE(site::RegisterSitePortScheme(log.Sink()));
    }
    void TearDown() override {
        linkwell::UnregisterPortScheme("mqtt");
        linkwell::UnregisterPortScheme("mqtts");
        UseTimeZone("UTC0");
    }

    // A receiver named `name`, publishing (started) to the site "hall".
    std::unique_ptr<site::CSitePublisher> Receiver(const std::string& name) {
        site::PublisherOptions options;
        options.connection = Connection(broker, "hall");
        options.receiver = name;
        auto publisher = std::make_unique<site::CSitePublisher>(options, log.Sink());
        std::string error;
        EXPECT_TRUE(publisher->Start(&error)) << error;
        return publisher;
    }

    TestBroker broker;
    LogLines log;
};

} // namespace site
