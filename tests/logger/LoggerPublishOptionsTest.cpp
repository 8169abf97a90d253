// The publishing options of the logger, from the command line to the publisher's settings:
// what is taken, what is refused with which reason, and that no password ever reaches the
// command line or a message.

#include "logger/LoggerOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using logger::CLoggerOptions;
using site::CCommandLinePublishOptions;

namespace {

// Written into every credentials file. The tests check that it never turns up in an error message.
constexpr const char* kPassword = "pa55-w0rd";

// Each test gets its own temporary folder with a CA file and three credentials files that differ
// only in their permissions.
class LoggerPublishOptionsTest : public testing::Test {
protected:
    // The three CORVANE_MQTT_* variables are cleared so that the caller's environment cannot
    // supply credentials to a test.
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
        char pattern[] = "/tmp/corvane-publish-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
        // 0600 is readable by the owner only, 0644 by everyone, and 0640 by the group as well. The
        // last two must be refused.
        Credentials("private", 0600);
        Credentials("shared", 0644);
        Credentials("group", 0640);
        ::unsetenv("CORVANE_MQTT_CREDENTIALS");
        ::unsetenv("CORVANE_MQTT_USERNAME");
        ::unsetenv("CORVANE_MQTT_PASSWORD");
    }
    // Clears the environment again, because some tests set these variables and they would
    // otherwise leak into the next test.
    void TearDown() override {
        fs::remove_all(dir);
        ::unsetenv("CORVANE_MQTT_CREDENTIALS");
        ::unsetenv("CORVANE_MQTT_USERNAME");
        ::unsetenv("CORVANE_MQTT_PASSWORD");
    }
    void Credentials(const std::string& name, mode_t mode) {
        // The first line is the user name and the second the password, the layout the resolved
        // credentials are checked against.
        std::ofstream(dir / name) << "site-user\n" << kPassword << "\n";
        ::chmod((dir / name).c_str(), mode);
    }
    // "@DIR" in an argument stands for the test's folder.
    std::vector<std::string> Line(std::vector<std::string> args) const {
        // Replaces only the first "@DIR" in each argument, which is enough for the paths used
        // here.
        for (std::string& a : args)
            if (const std::size_t at = a.find("@DIR"); at != std::string::npos)
                a.replace(at, 4, dir.string());
        args.insert(args.begin(), "corvane-logger");
        return args;
    }
    // The error of the command line, else of resolving it; empty when both took it.
    std::string ErrorOf(const std::vector<std::string>& args,
                        site::PublisherOptions* out = nullptr) const {
        // Two stages: the parser's own error comes first; if parsing succeeds, the publishing part
        // is resolved, which reads files and the environment.
        const logger::SParseResult parsed = CLoggerOptions::Parse(Line(args));
        if (!parsed.error.empty())
            return parsed.error;
        std::string error;
        const auto settings = CCommandLinePublishOptions::Resolve(
            CLoggerOptions::PublishCommandLine(parsed.options), &error);
        // The settings are copied out only when resolving succeeded and the caller asked for them.
        if (settings && out)
            *out = *settings;
        return settings ? std::string() : error;
    }

    fs::path dir;
};

TEST_F(LoggerPublishOptionsTest, AGoodLineGivesThePublishersSettings) {
    site::PublisherOptions o;
    ASSERT_EQ(ErrorOf({"--mqtt", "mqtts://broker.example:9883/plant-7", "--mqtt-cafile",
                       "@DIR/ca.pem", "--mqtt-receiver", "north", "--mqtt-queue=250",
                       "--mqtt-credentials", "@DIR/private"},
                      &o),
              "");
    // The credentials come from the 0600 file: its first line is the user name and its second the
    // password.
    EXPECT_TRUE(o.connection.address.tls);
    EXPECT_EQ(o.connection.address.host, "broker.example");
    EXPECT_EQ(o.connection.address.port, 9883);
    EXPECT_EQ(o.connection.address.site, "plant-7");
    EXPECT_EQ(o.connection.caFile, (dir / "ca.pem").string());
    EXPECT_EQ(o.receiver, "north");
    EXPECT_EQ(o.queueLimit, 250u);
    ASSERT_TRUE(o.connection.credentials);
    EXPECT_EQ(o.connection.credentials->username, "site-user");
    EXPECT_EQ(o.connection.credentials->password, kPassword);

    // The defaults: plain port 1883, the host name as receiver, the publisher's bound, an
    // anonymous broker.
    site::PublisherOptions d;
    ASSERT_EQ(ErrorOf({"--mqtt=mqtt://10.0.0.5/hall"}, &d), "");
    EXPECT_FALSE(d.connection.address.tls);
    EXPECT_EQ(d.connection.address.port, 1883);
    EXPECT_EQ(d.receiver, "");
    // The queue bound equals a default-built PublisherOptions, so the test does not depend on its
    // number.
    EXPECT_EQ(d.queueLimit, site::PublisherOptions{}.queueLimit);
    EXPECT_FALSE(d.connection.credentials);
}

TEST_F(LoggerPublishOptionsTest, CredentialsComeFromTheEnvironmentWithoutAFile) {
    ::setenv("CORVANE_MQTT_USERNAME", "env-user", 1);
    ::setenv("CORVANE_MQTT_PASSWORD", kPassword, 1);
    site::PublisherOptions o;
    // Without any credentials file, both user name and password are taken from the two environment
    // variables.
    ASSERT_EQ(ErrorOf({"--mqtt", "mqtt://127.0.0.1/hall"}, &o), "");
    ASSERT_TRUE(o.connection.credentials);
    EXPECT_EQ(o.connection.credentials->username, "env-user");
    EXPECT_EQ(o.connection.credentials->password, kPassword);

    // A file named in the environment comes before the user name there, and is checked
    // as strictly as one on the command line.
    ::setenv("CORVANE_MQTT_CREDENTIALS", (dir / "private").c_str(), 1);
    // The file named in CORVANE_MQTT_CREDENTIALS wins over CORVANE_MQTT_USERNAME, which is still
    // set from above.
    ASSERT_EQ(ErrorOf({"--mqtt", "mqtt://127.0.0.1/hall"}, &o), "");
    EXPECT_EQ(o.connection.credentials->username, "site-user");
    ::setenv("CORVANE_MQTT_CREDENTIALS", (dir / "shared").c_str(), 1);
    // The same world-readable check applies to a file named only in the environment.
    EXPECT_NE(ErrorOf({"--mqtt", "mqtt://127.0.0.1/hall"}).find("may be read by other users"),
              std::string::npos);
}

struct BadPublishLine {
    std::vector<std::string> args;
    // Matched as a substring, so a case can name just the part of the message that matters.
    const char* error; // the message holds this
};

// Derives from the fixture so that "@DIR" and the prepared files are available to each parameter.
class LoggerPublishOptionsBadTest : public LoggerPublishOptionsTest,
                                    public testing::WithParamInterface<BadPublishLine> {};

TEST_P(LoggerPublishOptionsBadTest, IsRefusedWithItsReasonAndWithoutThePassword) {
    const std::string error = ErrorOf(GetParam().args);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    // Whatever the failure, the password must not appear in the message.
    EXPECT_EQ(error.find(kPassword), std::string::npos) << error;
}

// Covers the address scheme and parts, port range, CA file rules, receiver names that would break
// an MQTT topic, queue bounds, --mqtt-... without --mqtt (even followed by "--"), credentials file
// permissions, and every way of putting a password on the line.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoggerPublishOptionsBadTest,
    testing::Values(
        BadPublishLine{{"--mqtt", "http://127.0.0.1/hall"},
                       "--mqtt: a site address starts with mqtt:// or mqtts://"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1:1883"},
                       "--mqtt: the site address names no site"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/"}, "--mqtt: the site name is empty"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1:99999/hall"}, "--mqtt: the port is not"},
        BadPublishLine{{"--mqtt"}, "option '--mqtt' needs a value"},
        BadPublishLine{{"--mqtt", "mqtts://127.0.0.1/hall", "--mqtt-cafile", "@DIR/missing.pem"},
                       "--mqtt-cafile: the certificate authority file '"},
        BadPublishLine{{"--mqtt", "mqtts://127.0.0.1/hall", "--mqtt-cafile", "@DIR"},
                       "cannot be read"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-cafile", "@DIR/ca.pem"},
                       "--mqtt-cafile is for a TLS site address (mqtts://)"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-receiver", "north/wing"},
                       "--mqtt-receiver: the receiver name \"north/wing\" is empty or holds"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-receiver", "#"},
                       "is empty or holds '/', '+' or '#'"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-queue", "0"},
                       "--mqtt-queue needs a number of telegrams from 1 to 60000"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-queue", "60001"},
                       "--mqtt-queue needs a number of telegrams from 1 to 60000"},
        BadPublishLine{{"--mqtt-receiver", "north"}, "the --mqtt-... options need --mqtt URL"},
        BadPublishLine{{"--mqtt-queue", "5", "--"}, "the --mqtt-... options need --mqtt URL"},
        // Credentials files others may read are refused, and not even opened.
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-credentials", "@DIR/shared"},
                       "may be read by other users; allow only its owner (chmod 600 "},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-credentials", "@DIR/group"},
                       "may be read by other users"},
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-credentials", "@DIR/none"},
                       "cannot open the credentials file"},
        // A password has no way onto the command line: neither as an option nor in the
        // address.
        BadPublishLine{{"--mqtt", "mqtt://127.0.0.1/hall", "--mqtt-password", kPassword},
                       "user names and passwords never go on the command line"},
        BadPublishLine{
            {"--mqtt", "mqtt://127.0.0.1/hall", std::string("--mqtt-password=") + kPassword},
            "user names and passwords never go on the command line"},
        BadPublishLine{{"--mqtt-user", "site-user", "--password", kPassword},
                       "user names and passwords never go on the command line"},
        BadPublishLine{{"--mqtt", std::string("mqtt://site-user:") + kPassword + "@127.0.0.1/hall"},
                       "--mqtt: user names and passwords do not belong in the site address"}));

TEST(LoggerPublishUsageTest, TheHelpNamesEveryPublishingOption) {
    // The help must name every publishing option and the environment variable for the user name,
    // and must say that credentials never go on the command line.
    const std::string usage = CLoggerOptions::Usage();
    for (const char* text :
         {"--mqtt URL", "--mqtt-cafile FILE", "--mqtt-receiver NAME", "--mqtt-queue N",
          "--mqtt-credentials FILE", "CORVANE_MQTT_USERNAME", "Never on the command line."})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

} // namespace
