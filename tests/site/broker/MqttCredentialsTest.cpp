/*
 * Tests how site::CMqttCredentials gets the broker's user name and password: from a file whose
 * first two lines hold them, from CORVANE_MQTT_USERNAME and CORVANE_MQTT_PASSWORD, and through
 * Resolve, which picks one source in a fixed order. Each test writes its files into a fresh
 * temporary folder. TearDown removes the folder and clears all three variables, so no test sees
 * another's environment. Files that group or others may read must be refused, and the error must
 * not echo the password.
 */
#include "site/broker/MqttCredentials.h"
#include "site/testing/TestBroker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

using site::CMqttCredentials;

class MqttCredentialsTest : public ::testing::Test {
protected:
    // The error_code overload of remove_all does not throw, so a failed clean-up does not fail the
    // test.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        ::unsetenv("CORVANE_MQTT_USERNAME");
        ::unsetenv("CORVANE_MQTT_PASSWORD");
        ::unsetenv("CORVANE_MQTT_CREDENTIALS");
    }
    // Always writes to the same path in the folder, so each call replaces the previous file. chmod
    // runs after the write, so the file ends with exactly the given mode whatever mode it was
    // created with.
    std::string Write(const std::string& text, mode_t mode) {
        const std::string path = folder + "/credentials";
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string folder = site::MakeTempFolder();
};

TEST_F(MqttCredentialsTest, AFileOnlyItsOwnerReadsGivesUserAndPassword) {
    // LF, CRLF and a missing final newline must all give the same two fields; the CRLF case shows
    // the carriage return is not kept in the user name.
    for (const char* text : {"site-user\ns3cret\n", "site-user\r\ns3cret", "site-user\ns3cret"}) {
        std::string error;
        const auto credentials = CMqttCredentials::FromFile(Write(text, 0600), &error);
        ASSERT_TRUE(credentials) << error;
        EXPECT_EQ(credentials->username, "site-user");
        EXPECT_EQ(credentials->password, "s3cret");
    }
}

TEST_F(MqttCredentialsTest, AFileOthersMayReadIsRefusedWithoutShowingItsContent) {
    // Each mode grants read to group or others, for example 0640 gives group read; only 0600, used
    // in the test above, is accepted.
    for (const mode_t mode : {0640, 0604, 0644, 0666}) {
        std::string error;
        const std::string path = Write("site-user\ns3cret\n", mode);
        EXPECT_FALSE(CMqttCredentials::FromFile(path, &error)) << std::oct << mode;
        EXPECT_NE(error.find("may be read by other users"), std::string::npos) << error;
        EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
}

TEST_F(MqttCredentialsTest, MissingOrEmptyFilesAreRefused) {
    std::string error;
    EXPECT_FALSE(CMqttCredentials::FromFile(folder + "/none", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_FALSE(CMqttCredentials::FromFile(Write("\ns3cret\n", 0600), &error));
    EXPECT_NE(error.find("no user name"), std::string::npos) << error;
    // A folder given as the file is refused as well; its error text is not checked.
    EXPECT_FALSE(CMqttCredentials::FromFile(folder, &error));
}

// The user name is unset first to show that nothing is returned without it.
TEST_F(MqttCredentialsTest, TheEnvironmentMayGiveThem) {
    ::unsetenv("CORVANE_MQTT_USERNAME");
    EXPECT_FALSE(CMqttCredentials::FromEnvironment());
    ::setenv("CORVANE_MQTT_USERNAME", "env-user", 1);
    ::setenv("CORVANE_MQTT_PASSWORD", "env-pass", 1);
    const auto credentials = CMqttCredentials::FromEnvironment();
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->username, "env-user");
    EXPECT_EQ(credentials->password, "env-pass");
}

// Every program takes them in the same order: the file it was given, the file the
// environment names, the user name and password in the environment.
TEST_F(MqttCredentialsTest, ANamedFileComesFirstThenTheEnvironmentsFileThenItsNames) {
    const std::string named = Write("named-user\nx\n", 0600);
    const std::string other = folder + "/other";
    std::ofstream(other) << "env-file-user\ny\n";
    ::chmod(other.c_str(), 0600);
    const std::string open = folder + "/open";
    std::ofstream(open) << "open-user\nz\n";
    ::chmod(open.c_str(), 0644);
    const struct {
        const char* what;
        std::string path;    // named by the program
        const char* envFile; // CORVANE_MQTT_CREDENTIALS
        const char* envUser; // CORVANE_MQTT_USERNAME
        bool ok;
        const char* user; // expected; nullptr: none
    } cases[] = {
        {"named file over everything", named, other.c_str(), "env-user", true, "named-user"},
        {"the environment's file", "", other.c_str(), "env-user", true, "env-file-user"},
        {"the environment's names", "", nullptr, "env-user", true, "env-user"},
        {"nothing at all", "", nullptr, nullptr, true, nullptr},
        {"a refused named file", open, other.c_str(), "env-user", false, nullptr},
        {"a refused environment's file", "", open.c_str(), "env-user", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables are set or cleared in every case, because the previous case's values stay
        // in the process environment.
        c.envFile ? ::setenv("CORVANE_MQTT_CREDENTIALS", c.envFile, 1)
                  : ::unsetenv("CORVANE_MQTT_CREDENTIALS");
        c.envUser ? ::setenv("CORVANE_MQTT_USERNAME", c.envUser, 1)
                  : ::unsetenv("CORVANE_MQTT_USERNAME");
        std::optional<site::Credentials> credentials;
        std::string error;
        // Success and finding credentials are separate results. "nothing at all" succeeds with no
        // value, while a readable-by-others file fails even though a later source would give a
        // name, so a refused file is not passed over. CORVANE_MQTT_PASSWORD is never set in this
        // test, yet the environment's user name alone still gives credentials.
        EXPECT_EQ(CMqttCredentials::Resolve(c.path, &credentials, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("may be read by other users"), std::string::npos) << error;
        }
        ASSERT_EQ(credentials.has_value(), c.user != nullptr);
        if (c.user) {
            EXPECT_EQ(credentials->username, c.user);
        }
    }
}

} // namespace
