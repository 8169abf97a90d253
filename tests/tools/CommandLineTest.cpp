/*
 * Tests CommandLine::parse, which fills ProgramOptions from the simulator's arguments and on
 * refusal returns false with a message in error. The cases cover the defaults with no arguments,
 * every option in both the separate-value and the "--option=value" spelling, the replay, sensor
 * and no-senders modes, help, and a table of invalid inputs whose exact messages are compared. A
 * final test covers the TCP port and protocol options and their ranges.
 */
#include "modulesim/CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace modulesim;
using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

// The five kinds are compared without regard to order, so the defaults may list them in any
// sequence, but each exactly once.
TEST(CommandLine, WithoutArgumentsRunsATransceiverWithOneSenderOfEachKind) {
    ProgramOptions po;
    std::string error;
    ASSERT_TRUE(CommandLine::parse({}, po, error)) << error;
    EXPECT_EQ(po.sim.mode, ModuleMode::Transceiver);
    EXPECT_FALSE(po.quiet);
    EXPECT_EQ(po.burstCount, 0u);
    std::vector<SenderKind> kinds;
    for (const SenderConfig& s : po.sim.senders)
        kinds.push_back(s.kind);
    EXPECT_THAT(kinds, testing::UnorderedElementsAre(
                           SenderKind::Pushbutton, SenderKind::Temperature, SenderKind::Contact,
                           SenderKind::WindowHandle, SenderKind::Repeated));
}

TEST(CommandLine, TakesEveryOptionInBothSpellings) {
    ProgramOptions po;
    std::string error;
    // Mixes the spellings: values as the next argument, values after '=', and the short flag -q.
    ASSERT_TRUE(CommandLine::parse({"--mode",
                                    "receiver",
                                    "--sender",
                                    "pushbutton:0x00123456:1000:100",
                                    "--sender=contact:abcdef:0",
                                    "--checksum-errors",
                                    "0.1",
                                    "--framing-errors=0.05",
                                    "--symlink",
                                    "/tmp/x",
                                    "--base-id",
                                    "FF812300",
                                    "--seed",
                                    "9",
                                    "--burst",
                                    "100",
                                    "--rate",
                                    "50.5",
                                    "--error-gap",
                                    "0",
                                    "--settle=20",
                                    "-q"},
                                   po, error))
        << error;
    // The word receiver selects the mode with subtelegrams.
    EXPECT_EQ(po.sim.mode, ModuleMode::ReceiverWithSubtelegrams);
    ASSERT_EQ(po.sim.senders.size(), 2u);
    EXPECT_EQ(po.sim.senders[0].kind, SenderKind::Pushbutton);
    EXPECT_EQ(po.sim.senders[0].id, 0x00123456u);
    EXPECT_EQ(po.sim.senders[0].periodMs, 1000);
    EXPECT_EQ(po.sim.senders[0].jitterMs, 100);
    EXPECT_EQ(po.sim.senders[1].kind, SenderKind::Contact);
    // The ID abcdef carries no 0x prefix and is still read as hexadecimal; a sender with only
    // three parts gets jitter 0.
    EXPECT_EQ(po.sim.senders[1].id, 0x00ABCDEFu);
    EXPECT_EQ(po.sim.senders[1].periodMs, 0);
    EXPECT_EQ(po.sim.senders[1].jitterMs, 0);
    EXPECT_DOUBLE_EQ(po.sim.checksumErrorRate, 0.1);
    EXPECT_DOUBLE_EQ(po.sim.framingErrorRate, 0.05);
    EXPECT_EQ(po.sim.symlinkPath, "/tmp/x");
    // The base ID, too, is hexadecimal without a prefix.
    EXPECT_EQ(po.sim.baseId, 0xFF812300u);
    EXPECT_EQ(po.sim.seed, 9u);
    EXPECT_EQ(po.burstCount, 100u);
    EXPECT_DOUBLE_EQ(po.burstRate, 50.5);
    // Both --error-gap and --settle are read as milliseconds.
    EXPECT_EQ(po.sim.framingErrorGap, 0ms);
    EXPECT_EQ(po.sim.connectSettle, 20ms);
    EXPECT_TRUE(po.quiet);
}

TEST(CommandLine, ReplayFileSelectsReplayModeWithoutSenders) {
    ProgramOptions po;
    std::string error;
    // --replay alone selects replay mode; --loop is accepted here only because a replay file is
    // given, as the loop_without_replay case shows.
    ASSERT_TRUE(CommandLine::parse({"--replay", "session.txt", "--loop"}, po, error)) << error;
    EXPECT_EQ(po.sim.mode, ModuleMode::Replay);
    EXPECT_EQ(po.sim.replayFile, "session.txt");
    EXPECT_TRUE(po.sim.replayLoop);
    // Replay mode drops the default senders instead of keeping them.
    EXPECT_TRUE(po.sim.senders.empty());
}

TEST(CommandLine, SensorModeRunsNoSenders) {
    ProgramOptions po;
    std::string error;
    ASSERT_TRUE(CommandLine::parse({"--mode", "sensor"}, po, error)) << error;
    EXPECT_EQ(po.sim.mode, ModuleMode::SensorModule);
    EXPECT_TRUE(po.sim.senders.empty());
}

TEST(CommandLine, NoSendersMeansNone) {
    ProgramOptions po;
    std::string error;
    ASSERT_TRUE(CommandLine::parse({"--no-senders"}, po, error)) << error;
    EXPECT_TRUE(po.sim.senders.empty());
}

TEST(CommandLine, HelpWinsOverEverythingElse) {
    ProgramOptions po;
    std::string error;
    // --rate without --burst fails on its own (the rate_without_burst case), so this passing shows
    // that -h is settled before the checks across options.
    ASSERT_TRUE(CommandLine::parse({"--rate", "5", "-h"}, po, error)) << error;
    EXPECT_TRUE(po.help);
    EXPECT_THAT(CommandLine::usage("corvane-modulesim"), HasSubstr("--sender KIND:ID:PERIOD_MS"));
}

struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

// Test output names the case, not its bytes.
void PrintTo(const BadArgs& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineError : public testing::TestWithParam<BadArgs> {};

// The whole message must match, so every change to a message text in CommandLine needs the same
// change in this table.
TEST_P(CommandLineError, GivesAClearReason) {
    ProgramOptions po;
    std::string error;
    EXPECT_FALSE(CommandLine::parse(GetParam().args, po, error));
    EXPECT_EQ(error, GetParam().error);
}

// The name lambda makes each case's name its test name, which gtest accepts only as letters,
// digits and underscores, and only once. Worked limits in the table: a nine-digit ID exceeds 32
// bits, a period of -5 is below 0, jitter 200 exceeds period 100, 0.6 and 0.5 are each valid
// fractions but sum to 1.1, and a burst must lie from 1 to 4294967295 frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineError,
    testing::Values(
        BadArgs{"unknown_option", {"--colour"}, "unknown option '--colour'"},
        BadArgs{"stray_argument", {"ttyS0"}, "unexpected argument 'ttyS0'"},
        BadArgs{"missing_value", {"--mode"}, "option --mode needs a value"},
        BadArgs{"bad_mode",
                {"--mode", "sender"},
                "--mode 'sender': expected transceiver, receiver, replay or sensor"},
        BadArgs{"flag_with_value", {"--quiet=yes"}, "option --quiet takes no value"},
        BadArgs{"sender_parts",
                {"--sender", "pushbutton:1"},
                "--sender 'pushbutton:1': expected KIND:ID:PERIOD_MS[:JITTER_MS]"},
        BadArgs{"sender_kind",
                {"--sender", "doorbell:1:100"},
                "--sender 'doorbell:1:100': unknown kind 'doorbell' (pushbutton, temperature, "
                "contact, windowhandle, repeated)"},
        BadArgs{"sender_id",
                {"--sender", "contact:123456789:100"},
                "--sender 'contact:123456789:100': ID '123456789' is not a hexadecimal 32-bit "
                "number"},
        BadArgs{"sender_period",
                {"--sender", "contact:1:-5"},
                "--sender 'contact:1:-5': period '-5' is not a whole number of milliseconds (0 "
                "to 86400000)"},
        BadArgs{"sender_jitter",
                {"--sender", "contact:1:100:200"},
                "--sender 'contact:1:100:200': jitter must not exceed the period"},
        BadArgs{"rate_range",
                {"--checksum-errors", "1.5"},
                "--checksum-errors '1.5': expected a fraction from 0 to 1"},
        BadArgs{"rate_text",
                {"--framing-errors", "some"},
                "--framing-errors 'some': expected a fraction from 0 to 1"},
        BadArgs{"rates_sum",
                {"--checksum-errors", "0.6", "--framing-errors", "0.5"},
                "--checksum-errors and --framing-errors together exceed 1"},
        BadArgs{"replay_with_mode",
                {"--mode", "receiver", "--replay", "f.txt"},
                "--replay plays a file in replay mode; it does not go with --mode receiver"},
        BadArgs{
            "replay_mode_without_file", {"--mode", "replay"}, "--mode replay needs --replay FILE"},
        BadArgs{"replay_with_sender",
                {"--replay", "f.txt", "--sender", "contact:1:100"},
                "replay mode plays its file only; --sender and --no-senders do not apply"},
        BadArgs{"loop_without_replay",
                {"--loop"},
                "--loop repeats a replay file; it needs --replay FILE"},
        BadArgs{"senders_conflict",
                {"--no-senders", "--sender", "contact:1:100"},
                "--no-senders and --sender exclude each other"},
        BadArgs{"rate_without_burst",
                {"--rate", "100"},
                "--rate paces a burst; it needs --burst COUNT"},
        BadArgs{"zero_rate",
                {"--burst", "5", "--rate", "0"},
                "--rate '0': expected frames per second above 0"},
        BadArgs{"zero_burst",
                {"--burst", "0"},
                "--burst '0': expected a number of frames from 1 to 4294967295"},
        BadArgs{"base_id",
                {"--base-id", "xyz"},
                "--base-id 'xyz': expected a hexadecimal 32-bit number"},
        BadArgs{"seed", {"--seed", "-1"}, "--seed '-1': expected a whole number"},
        BadArgs{"empty_symlink", {"--symlink="}, "--symlink needs a path"}),
    [](const testing::TestParamInfo<BadArgs>& i) { return std::string(i.param.name); });

// Ports 1 and 65535 bound the range, so 0 and 65536 are refused. Without --tcp-protocol the
// protocol is raw, meaning rfc2217 is false.
TEST(CommandLine, TcpPortAndProtocol) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool rfc2217;
        std::string error;
    };
    const Case cases[] = {
        {{"--tcp", "4000"}, true, false, ""},
        {{"--tcp=4001", "--tcp-protocol", "rfc2217"}, true, true, ""},
        {{"--tcp", "4002", "--tcp-protocol=raw"}, true, false, ""},
        {{"--tcp", "0"}, false, false, "--tcp '0': expected a TCP port from 1 to 65535"},
        {{"--tcp", "65536"}, false, false, "--tcp '65536': expected a TCP port from 1 to 65535"},
        {{"--tcp", "4000", "--tcp-protocol", "telnet"},
         false,
         false,
         "--tcp-protocol 'telnet': expected raw or rfc2217"},
        {{"--tcp-protocol", "raw"}, false, false, "it needs --tcp PORT"},
    };
    for (const Case& c : cases) {
        // Labels each case by its first two arguments, which every case has, so a failure names
        // the inputs.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ProgramOptions po;
        std::string error;
        EXPECT_EQ(CommandLine::parse(c.args, po, error), c.ok) << error;
        // Successes are checked only for the TCP flag and protocol; failures only by a substring
        // of the message.
        if (c.ok) {
            EXPECT_TRUE(po.tcp);
            EXPECT_EQ(po.tcpRfc2217, c.rfc2217);
        } else {
            EXPECT_THAT(error, HasSubstr(c.error));
        }
    }
    // Without --tcp the option stays off.
    ProgramOptions plain;
    std::string error;
    ASSERT_TRUE(CommandLine::parse({}, plain, error));
    EXPECT_FALSE(plain.tcp);
}

} // namespace
