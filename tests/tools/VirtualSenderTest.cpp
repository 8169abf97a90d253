/*
 * Tests VirtualSender. Each call to next returns one radio telegram and sets the pause before the
 * following one, drawing from the random generator the caller passes. run collects the steps using
 * a generator seeded with 1, so each run is repeatable. decoded passes a telegram through
 * buildRadioFrame and the PC library to check the type name the library gives it. Each sender kind
 * has its own test, followed by one for jitter and restart.
 */
#include "modulesim/VirtualSender.h"

#include "modulesim/FrameBuilder.h"

#include "PcPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace modulesim;
using namespace std::chrono_literals;

namespace {

struct Step {
    RadioTelegram telegram;
    std::chrono::milliseconds pause;
};

std::vector<Step> run(SenderConfig config, int count) {
    VirtualSender sender(config);
    std::mt19937 rng(1);
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        Step s;
        s.telegram = sender.next(rng, s.pause);
        steps.push_back(s);
    }
    return steps;
}

// What the PC's library makes of the telegram.
TelegramStructure::BasicTelegram decoded(const RadioTelegram& t) {
    return testutil::decodeRadio(buildRadioFrame(t));
}

// The top byte of the 32-bit data value.
BYTE dataByte3(const RadioTelegram& t) {
    return static_cast<BYTE>(t.data >> 24);
}

TEST(VirtualSender, PushbuttonPressesAndReleasesWithinThePeriod) {
    const auto steps = run({SenderKind::Pushbutton, 0x00123456, 1000, 0}, 4);
    for (int i = 0; i < 4; ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.telegram.org, 5);
        EXPECT_EQ(s.telegram.id, 0x00123456u);
        EXPECT_EQ(s.telegram.status, 0x30);
        EXPECT_EQ(dataByte3(s.telegram), i % 2 == 0 ? 0x30 : 0x20); // press, release
        // Press and release split the 1000 ms period into 200 ms plus 800 ms.
        EXPECT_EQ(s.pause, i % 2 == 0 ? 200ms : 800ms);
        EXPECT_EQ(decoded(s.telegram).m_typeName, "RPS-KBX6x");
    }
}

TEST(VirtualSender, TemperatureSensorTeachesInWithItsProfileFirst) {
    const auto steps = run({SenderKind::Temperature, 0x00ABCDEF, 5000, 0}, 30);
    const RadioTelegram& teachIn = steps[0].telegram;
    EXPECT_EQ(teachIn.org, 7);
    // The learn bit 0x08 is clear only in the teach-in. Its fields are packed into the top three
    // bytes: the function is the upper six bits of the top byte; the type is that byte's low two
    // bits times 32 plus the next byte's upper five bits; the manufacturer is that next byte's low
    // three bits times 256 plus the byte after it.
    EXPECT_EQ(teachIn.data & 0x08, 0u) << "learn bit 0: teach-in";
    EXPECT_EQ(teachIn.data & 0x80, 0x80u) << "profile bit set";
    EXPECT_EQ(dataByte3(teachIn) >> 2, device::TEMPERATURE_FUNC);
    EXPECT_EQ(((teachIn.data >> 24) & 3) * 32 + ((teachIn.data >> 19) & 0x1F),
              device::TEMPERATURE_TYPE);
    EXPECT_EQ(((teachIn.data >> 16) & 7) * 256 + ((teachIn.data >> 8) & 0xFF),
              device::TEMPERATURE_MANUFACTURER);
    for (size_t i = 1; i < steps.size(); ++i) {
        const RadioTelegram& t = steps[i].telegram;
        SCOPED_TRACE(i);
        EXPECT_EQ(t.org, 7);
        // Data telegrams have exactly 0x08 in the low byte and zeros in the top two bytes; with
        // zero jitter each pause equals the 5000 ms period.
        EXPECT_EQ(t.data & 0xFF, 0x08u) << "data telegram: learn bit 1";
        EXPECT_EQ(t.data >> 16, 0u);
        const double celsius = VirtualSender::temperatureOf(t);
        EXPECT_GE(celsius, 14.0);
        EXPECT_LE(celsius, 31.0);
        EXPECT_EQ(steps[i].pause, 5000ms);
        EXPECT_EQ(decoded(t).m_typeName, "4BS-SNV7x");
    }
}

TEST(VirtualSender, ContactAlternatesClosedAndOpen) {
    const auto steps = run({SenderKind::Contact, 1, 700, 0}, 4);
    const BYTE expected[] = {0x09, 0x08, 0x09, 0x08};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i].telegram.org, 6);
        EXPECT_EQ(dataByte3(steps[i].telegram), expected[i]);
        EXPECT_EQ(decoded(steps[i].telegram).m_typeName, "1BS-SNV85");
    }
}

TEST(VirtualSender, WindowHandleTurnsThroughItsPositions) {
    const auto steps = run({SenderKind::WindowHandle, 0x0010036A, 300, 0}, 5);
    // The fifth value equals the first, so the handle's cycle is four steps long.
    const BYTE expected[] = {0xD0, 0xC0, 0xF0, 0xC0, 0xD0}; // 0, 90, 180, 90, 0
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dataByte3(steps[i].telegram), expected[i]);
        EXPECT_EQ(steps[i].telegram.status, 0x20);
        EXPECT_EQ(decoded(steps[i].telegram).m_typeName, "RPS-WHG40xx");
    }
}

TEST(VirtualSender, RepeatedSenderFollowsEachTelegramWithItsRepeatedCopy) {
    const auto steps = run({SenderKind::Repeated, 7, 1000, 0}, 8);
    for (size_t i = 0; i < steps.size(); i += 2) {
        const RadioTelegram& original = steps[i].telegram;
        const RadioTelegram& copy = steps[i + 1].telegram;
        EXPECT_EQ(original.status & 0x0F, 0);
        EXPECT_EQ(copy.status & 0x0F, 1);
        EXPECT_EQ(copy.data, original.data);
        EXPECT_EQ(copy.id, original.id);
        EXPECT_EQ(decoded(copy).m_typeName, decoded(original).m_typeName + "#");
        // The original is followed by its copy after 30 ms; the copy has 1 in the low nibble of
        // its status, and its decoded type name ends in #.
        EXPECT_EQ(steps[i].pause, 30ms);
    }
    // Press to press is one period.
    std::chrono::milliseconds cycle{0};
    for (int i = 0; i < 4; ++i)
        cycle += steps[i].pause;
    // The first four steps are two telegrams, each with its copy, and their pauses add up to
    // exactly one period.
    EXPECT_EQ(cycle, 1000ms);
}

TEST(VirtualSender, JitterStaysWithinItsBoundsAndRestartBeginsAgain) {
    VirtualSender sender({SenderKind::Temperature, 1, 1000, 300});
    std::mt19937 rng(5);
    std::chrono::milliseconds pause{};
    std::chrono::milliseconds low = 10s, high = 0s;
    for (int i = 0; i < 500; ++i) {
        sender.next(rng, pause);
        low = std::min(low, pause);
        high = std::max(high, pause);
    }
    // With period 1000 and jitter 300 every pause stays within 700 to 1300 ms, and 500 draws must
    // reach below 800 and above 1200 to show that jitter is applied.
    EXPECT_GE(low, 700ms);
    EXPECT_LE(high, 1300ms);
    EXPECT_LT(low, 800ms) << "jitter is used";
    EXPECT_GT(high, 1200ms);
    // After restart the next telegram is the teach-in again.
    sender.restart();
    EXPECT_EQ(sender.next(rng, pause).data, device::TEMPERATURE_TEACH_IN);
}

} // namespace
