// A broker named by its host name: the name is looked up on a helper thread, so a name
// server that does not answer holds up neither starting nor stopping a publisher or a
// subscriber (the window's Connect and Disconnect), and what is published meanwhile goes out
// once the name is found.

#include "site/broker/SitePublisher.h"
#include "site/broker/SiteSubscriber.h"
#include "site/testing/TestBroker.h"
#include "support/BlockingResolver.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using site::BlockingResolver;
using site::CSitePublisher;
using site::Eventually;
using site::SiteCollector;

// The broker is reached under this name only through each test's BlockingResolver, which answers
// with a fixed address or with none.
constexpr const char* kSite = "lookup";
constexpr const char* kName = "broker.site.test";

// The fixture's subscriber connects by the broker's own address, not by name, so it sees telegrams
// regardless of the lookups under test.
class SiteHostLookupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(broker.Start()) << broker.Log();
        std::string error;
        ASSERT_TRUE(subscriber.Start(site::Connection(broker, kSite, "lookup-view"), &error))
            << error;
        ASSERT_TRUE(Eventually([&] { return subscriber.Counters().connected; }));
    }

    site::PublisherOptions Named(std::shared_ptr<BlockingResolver> resolver) {
        site::PublisherOptions options;
        options.connection = site::Connection(broker, kSite);
        options.connection.address.host = kName;
        options.connection.resolver = std::move(resolver);
        options.receiver = "named";
        return options;
    }

    static TelegramStructure::BasicTelegram Telegram(DWORD n) {
        return site::Sensor(0x01000001, n, site::Time(2026, 5, 6, 7, 8, 9, 10));
    }

    site::TestBroker broker;
    SiteCollector collector;
    site::CSiteSubscriber subscriber{collector.Handlers()};
    site::LogLines lines;
};

TEST_F(SiteHostLookupTest, StartDoesNotWaitForTheNameServerAndTelegramsGoOutOnceItAnswers) {
    auto resolver = std::make_shared<BlockingResolver>("127.0.0.1");
    CSitePublisher publisher(Named(resolver), lines.Sink());
    std::string error;
    // Start returns while the lookup is still blocked (the resolver answers only below).
    ASSERT_TRUE(publisher.Start(&error)) << error;
    ASSERT_FALSE(resolver->GaveUp()) << "Start waited for the name server";
    ASSERT_TRUE(resolver->WaitUntilBlocked());
    // The publisher asked for kName exactly once before the test releases the resolver.
    EXPECT_EQ(resolver->Asked(), std::vector<std::string>{kName});
    // Publish succeeds before any connection exists; the telegram waits and must arrive once
    // Release lets the lookup answer.
    EXPECT_EQ(publisher.Publish(Telegram(1)), CSitePublisher::Outcome::Published);
    EXPECT_FALSE(publisher.Counters().connected);

    resolver->Release();
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) { return !c.Telegrams().empty(); }));
    EXPECT_EQ(collector.TelegramsOf("named").at(0).telegram.m_data, 1);
    publisher.Stop();
}

// Stop runs while the lookup is still blocked. The publisher is destroyed before Release, so the
// late answer comes after it is gone and no telegram may appear.
TEST_F(SiteHostLookupTest, StopDoesNotWaitForTheNameServer) {
    auto resolver = std::make_shared<BlockingResolver>("127.0.0.1");
    {
        CSitePublisher publisher(Named(resolver), lines.Sink());
        std::string error;
        ASSERT_TRUE(publisher.Start(&error)) << error;
        ASSERT_TRUE(resolver->WaitUntilBlocked());
        publisher.Stop();
        EXPECT_FALSE(resolver->GaveUp()) << "Stop waited for the name server";
        EXPECT_EQ(resolver->Blocked(), 1) << "stopped while the lookup still waits";
    }
    // The late answer finds the publisher gone and is dropped.
    resolver->Release();
    ASSERT_TRUE(resolver->WaitUntilAnswered());
    EXPECT_TRUE(collector.TelegramsOf("named").empty());
}

// The resolver is released before Start and answers with no address. WaitUntilAnswered(2) waits
// for a second lookup, and the not-found line must be logged only once across both attempts.
TEST_F(SiteHostLookupTest, ANameThatIsNotFoundIsReportedAndLookedUpAgain) {
    auto resolver = std::make_shared<BlockingResolver>(std::nullopt);
    resolver->Release();
    CSitePublisher publisher(Named(resolver), lines.Sink());
    std::string error;
    ASSERT_TRUE(publisher.Start(&error)) << error;
    ASSERT_TRUE(resolver->WaitUntilAnswered(2)) << "looked up again after the back-off";
    EXPECT_EQ(lines.CountContaining(std::string("the broker's host name \"") + kName +
                                    "\" is not found (Name or service not known)"),
              1u)
        << "said once, not at every attempt";
    publisher.Stop();
}

// The same start and stop checks apply to a subscriber. A second Start with the same connection
// must then reach the broker once the resolver answers.
TEST_F(SiteHostLookupTest, ASubscriberStartsAndStopsWithoutWaitingForTheNameServer) {
    auto resolver = std::make_shared<BlockingResolver>("127.0.0.1");
    SiteCollector named;
    site::CSiteSubscriber view(named.Handlers());
    site::ConnectionOptions connection = site::Connection(broker, kSite, "named-view");
    connection.address.host = kName;
    connection.resolver = resolver;
    std::string error;
    ASSERT_TRUE(view.Start(connection, &error)) << error;
    ASSERT_TRUE(resolver->WaitUntilBlocked());
    view.Stop();
    EXPECT_FALSE(resolver->GaveUp()) << "the view waited for the name server";
    EXPECT_EQ(resolver->Blocked(), 1);
    resolver->Release();
    ASSERT_TRUE(resolver->WaitUntilAnswered());

    // Once the name server answers, the view follows the site.
    ASSERT_TRUE(view.Start(connection, &error)) << error;
    ASSERT_TRUE(Eventually([&] { return view.Counters().connected; }));
    view.Stop();
}

} // namespace
