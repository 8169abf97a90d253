#include "site/publish/SitePublishOptions.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using site::CSitePublishOptions;
using site::SitePublishEnables;
using site::SSitePublishSettings;

class SitePublishOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("CORVANE_MQTT_USERNAME");
        ::unsetenv("CORVANE_MQTT_PASSWORD");
        privateCredentials = folder.Write("private.txt", "engineer\nsecret\n");
        std::filesystem::permissions(privateCredentials, std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
        sharedCredentials = folder.Write("shared.txt", "engineer\nsecret\n");
        std::filesystem::permissions(sharedCredentials, std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::others_read);
        caFile = folder.Write("ca.pem", "-----BEGIN CERTIFICATE-----\n");
    }
    // The dialog as the user fills it in, publishing on.
    CSitePublishOptions Filled() {
        CSitePublishOptions options(settings);
        options.enabled = true;
        options.address = "mqtt://127.0.0.1:1883/plant";
        options.receiver = "floor-2";
        options.queueLimitText = "500";
        return options;
    }

    monitortest::TempFolder folder;
    CSettingsStore settings{folder.File("Corvane.ini"), folder.Path()};
    std::string privateCredentials;
    std::string sharedCredentials;
    std::string caFile;
};

TEST_F(SitePublishOptionsTest, FieldsTakeInputOnlyWithPublishingOnAndTheCaFileOnlyForTls) {
    const struct {
        bool enabled;
        const char* address;
        SitePublishEnables expected;
    } cases[] = {
        {false, "mqtts://broker/plant", {false, false}},
        {true, "mqtt://broker/plant", {true, false}},
        {true, " mqtts://broker/plant", {true, true}},
        {true, "", {true, false}},
    };
    for (const auto& c : cases) {
        CSitePublishOptions options(settings);
        options.enabled = c.enabled;
        options.address = c.address;
        EXPECT_EQ(options.Enables(), c.expected) << c.enabled << " " << c.address;
    }
}

TEST_F(SitePublishOptionsTest, UnusableValuesAreRefusedWithTheirReasonAndNothingIsStored) {
    const struct {
        const char* what;
        std::string address;
        std::string receiver;
        std::string queue;
        std::string credentials;
        std::string ca;
        const char* reason; // "" when accepted
    } cases[] = {
        {"all usable", "mqtt://127.0.0.1:1883/plant", "floor-2", "500", "", "", ""},
        {"blanks around the bound", "mqtt://broker/plant", "", " 60000 ", "", "", ""},
        {"private credentials", "mqtt://broker/plant", "", "1", privateCredentials, "", ""},
        {"TLS with a CA file", "mqtts://broker:8883/plant", "", "10", "", caFile, ""},
        {"a CA file is ignored without TLS", "mqtt://broker/plant", "", "10", "", "/none", ""},
        {"not a site address", "http://broker/plant", "", "10", "", "", "mqtt:// or mqtts://"},
        {"no site", "mqtt://broker", "", "10", "", "", "names no site"},
        {"password in the address", "mqtt://user:pw@broker/plant", "", "10", "", "",
         "do not belong in the site address"},
        {"receiver is no topic level", "mqtt://broker/plant", "a/b", "10", "", "",
         "receiver name \"a/b\""},
        {"bound zero", "mqtt://broker/plant", "", "0", "", "", "queue bound"},
        {"bound too large", "mqtt://broker/plant", "", "60001", "", "", "queue bound"},
        {"bound no number", "mqtt://broker/plant", "", "lots", "", "", "queue bound"},
        {"credentials others may read", "mqtt://broker/plant", "", "10", sharedCredentials, "",
         "may be read by other users"},
        {"credentials missing", "mqtt://broker/plant", "", "10", folder.File("none.txt"), "",
         "cannot open the credentials file"},
        {"CA file missing", "mqtts://broker/plant", "", "10", "", folder.File("none.pem"),
         "CA file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingsStore store(folder.File("Corvane.ini"), folder.Path());
        CSitePublishOptions options(store);
        options.enabled = true;
        options.address = c.address;
        options.receiver = c.receiver;
        options.queueLimitText = c.queue;
        options.credentialsFile = c.credentials;
        options.caFile = c.ca;
        const auto problem = options.Accept();
        const auto stored = SSitePublishSettings::FromStore(store);
        if (*c.reason == '\0') {
            EXPECT_FALSE(problem) << *problem;
            EXPECT_TRUE(stored.enabled);
            EXPECT_EQ(stored.address, c.address);
            EXPECT_EQ(stored.queueLimit, *CSitePublishOptions::ParseQueueLimit(c.queue));
        } else {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
            EXPECT_EQ(stored, SSitePublishSettings()) << "nothing stored";
        }
    }
}

TEST_F(SitePublishOptionsTest, MessagesNeverShowThePassword) {
    CSitePublishOptions options = Filled();
    options.credentialsFile = sharedCredentials;
    const auto problem = options.Accept();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->find("secret"), std::string::npos) << *problem;
}

TEST_F(SitePublishOptionsTest, SwitchingOffAlwaysWorksAndKeepsWhatWasTyped) {
    CSitePublishOptions on = Filled();
    ASSERT_FALSE(on.Accept());

    CSitePublishOptions off(settings);
    EXPECT_TRUE(off.enabled);
    EXPECT_EQ(off.queueLimitText, "500");
    off.enabled = false;
    off.address = "not yet known";
    off.queueLimitText = "many";
    EXPECT_FALSE(off.Accept());

    const auto stored = SSitePublishSettings::FromStore(settings);
    EXPECT_FALSE(stored.enabled);
    EXPECT_EQ(stored.address, "not yet known");
    EXPECT_EQ(stored.receiver, "floor-2");
    EXPECT_EQ(stored.queueLimit, 500) << "a bound that is no number keeps the stored one";
}

TEST_F(SitePublishOptionsTest, TheStoredSettingBecomesThePublishersOptions) {
    ASSERT_EQ(::setenv("CORVANE_MQTT_USERNAME", "from-env", 1), 0);
    SSitePublishSettings stored;
    stored.enabled = true;
    stored.address = "mqtts://broker.example:9883/plant";
    stored.caFile = caFile;
    stored.queueLimit = 42;
    std::string error;
    auto options = CSitePublishOptions::PublisherOptionsOf(stored, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->connection.address.tls);
    EXPECT_EQ(options->connection.address.host, "broker.example");
    EXPECT_EQ(options->connection.address.port, 9883);
    EXPECT_EQ(options->connection.address.site, "plant");
    EXPECT_EQ(options->connection.caFile, caFile);
    EXPECT_EQ(options->queueLimit, 42u);
    EXPECT_TRUE(options->receiver.empty()) << "the publisher puts in the host name";
    ASSERT_TRUE(options->connection.credentials);
    EXPECT_EQ(options->connection.credentials->username, "from-env");

    // A file named wins over the environment.
    stored.credentialsFile = privateCredentials;
    options = CSitePublishOptions::PublisherOptionsOf(stored, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->connection.credentials->username, "engineer");
    EXPECT_EQ(options->connection.credentials->password, "secret");
    ::unsetenv("CORVANE_MQTT_USERNAME");
}

} // namespace
