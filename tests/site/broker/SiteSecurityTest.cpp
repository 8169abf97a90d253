// Credentials and TLS against a real broker that asks for them.

#include "site/broker/MqttCredentials.h"
#include "site/broker/SitePublisher.h"
#include "site/broker/SiteSubscriber.h"
#include "site/testing/TestBroker.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

namespace {

using site::CSitePublisher;
using site::CSiteSubscriber;
using site::Eventually;
using site::SiteCollector;
using site::TestBroker;

// Used both in the broker's configuration and in the credential file, and searched for in log
// lines to show it never appears there.
constexpr const char* kPassword = "Pa55-word-for-the-site";

TelegramStructure::BasicTelegram OneTelegram() {
    return site::Sensor(0x0180A1B2, 7, site::Time(2026, 5, 6, 7, 8, 9, 10));
}

// Broker options that turn off anonymous access, so clients must present this user name and
// kPassword.
TestBroker::Options WithPassword() {
    TestBroker::Options options;
    options.anonymous = false;
    options.username = "site-user";
    options.password = kPassword;
    return options;
}

// Connections the broker turned away for their credentials, by its log.
std::size_t Refusals(const std::string& log) {
    // Each search resumes one character past the previous match, so every occurrence of the phrase
    // is counted once; an empty log gives 0.
    std::size_t count = 0;
    for (auto at = log.find("not authorised"); at != std::string::npos;
         at = log.find("not authorised", at + 1))
        ++count;
    return count;
}

class SiteCredentialsTest : public ::testing::Test {
protected:
    // A failed start ends the test before its body runs, with the broker's log as the message.
    void SetUp() override {
        site::UseTimeZone();
        ASSERT_TRUE(broker.Start()) << broker.Log();
    }
    // Clears the variables the environment test sets, so no later test picks up its credentials,
    // and puts the time zone back to UTC.
    void TearDown() override {
        ::unsetenv("CORVANE_MQTT_USERNAME");
        ::unsetenv("CORVANE_MQTT_PASSWORD");
        site::UseTimeZone("UTC0");
    }

    // Built with each fixture, before SetUp starts it, so every test gets its own broker that asks
    // for the password.
    TestBroker broker{WithPassword()};
};

// One client reads its credentials from a file and the other from environment variables; a
// telegram passing between them shows the broker accepted both.
TEST_F(SiteCredentialsTest, AFileAndTheEnvironmentBothLetReceiversAndViewersIn) {
    const std::string file = broker.Folder() + "/site.credentials";
    // The file holds the user name on its first line and the password on the second, and is
    // limited to owner read and write before FromFile reads it.
    std::ofstream(file) << "site-user\n" << kPassword << "\n";
    ::chmod(file.c_str(), 0600);
    std::string error;
    site::PublisherOptions options;
    options.connection = site::Connection(broker, "secure");
    // On failure the result tests false and the reason is left in error, which becomes the
    // assertion message.
    options.connection.credentials = site::CMqttCredentials::FromFile(file, &error);
    ASSERT_TRUE(options.connection.credentials) << error;
    options.receiver = "gate";
    site::LogLines log;
    CSitePublisher publisher(options, log.Sink());

    ::setenv("CORVANE_MQTT_USERNAME", "site-user", 1);
    ::setenv("CORVANE_MQTT_PASSWORD", kPassword, 1);
    SiteCollector collector;
    CSiteSubscriber subscriber(collector.Handlers());
    site::ConnectionOptions viewer = site::Connection(broker, "secure", "viewer");
    // Reads the two variables set just above; they stay set until TearDown.
    viewer.credentials = site::CMqttCredentials::FromEnvironment();
    // The viewer is subscribed and connected before the publisher starts, so the single telegram
    // is not published before anyone listens.
    ASSERT_TRUE(subscriber.Start(viewer, &error)) << error;
    ASSERT_TRUE(Eventually([&] { return subscriber.Counters().connected; })) << broker.Log();

    ASSERT_TRUE(publisher.Start(&error)) << error;
    ASSERT_TRUE(Eventually([&] { return publisher.Counters().connected; })) << broker.Log();
    publisher.Publish(OneTelegram());
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) { return !c.Telegrams().empty(); }));
    // Every line the publisher logged is checked, so the password must not appear in any of them.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

TEST_F(SiteCredentialsTest, AWrongPasswordIsRefusedOnceInTheLogAndNeverShown) {
    site::PublisherOptions options;
    options.connection = site::Connection(broker, "secure");
    options.connection.credentials = site::Credentials{"site-user", "not-the-password"};
    options.receiver = "gate";
    site::LogLines log;
    CSitePublisher publisher(options, log.Sink());
    std::string error;
    ASSERT_TRUE(publisher.Start(&error)) << error;
    // The library keeps trying once a second; the refusal is logged once, however often the
    // broker refuses.
    ASSERT_TRUE(Eventually([&] { return Refusals(broker.Log()) >= 3; })) << broker.Log();
    // Even after three or more refusals the publisher has not connected.
    EXPECT_FALSE(publisher.Counters().connected);
    EXPECT_EQ(log.CountContaining("the broker refused the connection"), 1u);
    // The wrong password must not be printed either, in any publisher log line.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("not-the-password"), std::string::npos) << line;
}

// A certificate authority and a broker certificate for the host name "localhost" only.
class SiteTlsTest : public ::testing::Test {
protected:
    // Makes a self-signed authority with a fresh prime256v1 key, unencrypted, valid for two days,
    // writing name.key and name.crt into folder. Returns the certificate path, or an empty string
    // when openssl exits non-zero.
    static std::string MakeAuthority(const std::string& folder, const std::string& name) {
        const std::string key = folder + "/" + name + ".key";
        const std::string certificate = folder + "/" + name + ".crt";
        const int rc =
            site::RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
                              certificate, "-days", "2", "-subj", "/CN=" + name});
        return rc == 0 ? certificate : std::string();
    }

    void SetUp() override {
        site::UseTimeZone();
        ASSERT_FALSE(folder.empty());
        // Only site-ca signs the broker certificate below; other-ca signs nothing, so the broker
        // does not chain to it.
        caFile = MakeAuthority(folder, "site-ca");
        otherCaFile = MakeAuthority(folder, "other-ca");
        ASSERT_FALSE(caFile.empty());
        ASSERT_FALSE(otherCaFile.empty());
        std::ofstream(folder + "/names.cnf") << "subjectAltName=DNS:localhost\n";
        ASSERT_EQ(site::RunProgram({"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                                    folder + "/broker.key", "-out", folder + "/broker.csr", "-subj",
                                    "/CN=localhost"}),
                  0);
        // Signs the request with site-ca; the key path relies on MakeAuthority naming its key
        // site-ca.key in the same folder.
        ASSERT_EQ(site::RunProgram(
                      {"/usr/bin/openssl", "x509", "-req", "-in", folder + "/broker.csr", "-CA",
                       caFile, "-CAkey", folder + "/site-ca.key", "-CAcreateserial", "-out",
                       folder + "/broker.crt", "-days", "2", "-extfile", folder + "/names.cnf"}),
                  0);
        TestBroker::Options options;
        options.caFile = caFile;
        options.certFile = folder + "/broker.crt";
        options.keyFile = folder + "/broker.key";
        // Built here rather than as a member initializer because its certificate and key files
        // exist only after the steps above.
        broker = std::make_unique<TestBroker>(options);
        ASSERT_TRUE(broker->Start()) << broker->Log();
    }
    void TearDown() override {
        // The broker is destroyed before the folder holding its certificate and key is removed.
        broker.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        site::UseTimeZone("UTC0");
    }

    // Starts from this broker's plain connection options, then turns TLS on and sets the host to
    // connect to and check against, and the authority file used to verify the broker.
    site::ConnectionOptions Tls(const std::string& host, const std::string& authority) {
        site::ConnectionOptions options = site::Connection(*broker, "secure");
        options.address.tls = true;
        options.address.host = host;
        options.caFile = authority;
        return options;
    }

    // Created when the fixture is constructed; SetUp asserts it is not empty before anything is
    // written into it.
    std::string folder = site::MakeTempFolder();
    std::string caFile;
    std::string otherCaFile;
    std::unique_ptr<TestBroker> broker;
};

TEST_F(SiteTlsTest, TelegramsTravelEncryptedToAViewerThatTrustsTheBroker) {
    SiteCollector collector;
    CSiteSubscriber subscriber(collector.Handlers());
    std::string error;
    // The host matches the certificate's name and caFile is the authority that signed it, so
    // verification can succeed.
    site::ConnectionOptions viewer = Tls("localhost", caFile);
    viewer.clientId = "viewer";
    ASSERT_TRUE(subscriber.Start(viewer, &error)) << error;
    ASSERT_TRUE(Eventually([&] { return subscriber.Counters().connected; })) << broker->Log();

    site::PublisherOptions options;
    options.connection = Tls("localhost", caFile);
    options.receiver = "gate";
    // An empty log sink: this test inspects no publisher log.
    CSitePublisher publisher(options, {});
    ASSERT_TRUE(publisher.Start(&error)) << error;
    ASSERT_TRUE(Eventually([&] { return publisher.Counters().connected; })) << broker->Log();
    publisher.Publish(OneTelegram());
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) { return !c.Telegrams().empty(); }));
}

TEST_F(SiteTlsTest, AnUntrustedCertificateOrAnotherHostNameIsNeverAccepted) {
    const struct {
        const char* host;
        bool trusted;
    } cases[] = {
        {"localhost", false}, // signed by an authority we do not trust
        {"127.0.0.1", true},  // trusted, but issued for another name
    };
    // A fresh collector and subscriber per case, so no connection state carries from one case into
    // the next.
    for (const auto& c : cases) {
        SiteCollector collector;
        CSiteSubscriber subscriber(collector.Handlers());
        std::string error;
        // The handshake may already fail while starting, with the reason; or later, in the
        // background, and the connection never comes up.
        if (!subscriber.Start(Tls(c.host, c.trusted ? caFile : otherCaFile), &error)) {
            EXPECT_NE(error.find("TLS"), std::string::npos) << error;
            continue;
        }
        // Waits the full 2500 ms; a true result would mean the rejected certificate was accepted.
        EXPECT_FALSE(Eventually([&] { return subscriber.Counters().connected; },
                                std::chrono::milliseconds(2500)))
            << c.host;
        // Stops this case's subscriber before the next case makes its own.
        subscriber.Stop();
    }
}

} // namespace
