/*
 * Tests CModuleDetector, which goes through the ports of a CPortTable, opens each through a
 * CLinkwell, sends one probe telegram and reads the answer. It records in the table whether a
 * transceiver, a receiver or nothing answered on each port. A fake device stands in for the
 * hardware: it queues each port's answer bytes when that port opens, and it can be told to refuse
 * to open or close a port. Each test fills the table, sets the answers, runs detection at 9600 and
 * checks the counts, the first port found, the combo texts, the messages shown and the bytes sent.
 */
#include "monitor/ModuleDetector.h"

#include "FakeDevice.h"
#include "linkwell/Linkwell.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using monitor::CModuleDetector;
using monitor::CPortTable;

namespace {

// The result is a 14-byte frame: sync A5 5A, the header and ORG, a fixed payload, then a checksum
// equal to the low 8 bits of the sum of every byte from the header on. For example, Frame(0x0B,
// 0x05) sums 11 + 5 + 2 + 6 + 3 = 27, giving a checksum of 0x1B.
std::vector<BYTE> Frame(BYTE header, BYTE org) {
    std::vector<BYTE> frame{0xA5, 0x5A, header, org, 2, 6, 3, 0, 0, 0, 0, 0, 0};
    unsigned sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(static_cast<BYTE>(sum));
    return frame;
}
const std::vector<BYTE> kCommandAnswer = Frame(0x8B, 0x8C); // kind 4: software version
const std::vector<BYTE> kRadioTelegram = Frame(0x0B, 0x05); // kind 0: switch telegram

// A fake device with one module per port: what a port answers is fed when it is opened.
// Ports may refuse to open or to close.
class CPortsDevice : public CFakeDevice {
public:
    // These are the bytes a port answers, keyed by port name and fed into the receive buffer when
    // that port opens.
    std::map<std::string, std::vector<BYTE>> m_answers;
    std::set<std::string> m_refuseOpen;
    // Names are checked against m_current, the port opened last.
    std::set<std::string> m_refuseClose;
    // Ports that really opened, in order; refused ports never appear here.
    std::vector<std::string> m_opened;
    std::vector<std::vector<BYTE>> m_sentPerPort;
    // This is set only when an open succeeds, so after a refused open Close still acts on the
    // previous port.
    std::string m_current;

    BOOL Open(const std::string& port, CParamList* params) override {
        if (m_refuseOpen.count(port))
            return FALSE;
        m_opened.push_back(port);
        m_current = port;
        // The answer is queued before the base Open, so it is waiting as soon as the port counts
        // as open.
        if (const auto it = m_answers.find(port); it != m_answers.end())
            Feed(it->second);
        return CFakeDevice::Open(port, params);
    }
    BOOL Close() override {
        // A refused close returns before draining, so the port stays open and keeps any unread
        // bytes.
        if (m_refuseClose.count(m_current))
            return FALSE;
        while (Pending() > 0) { // what a port said beyond the first frame stays with it
            BYTE byte = 0;
            DWORD got = 0;
            CFakeDevice::Receive(&byte, 1, &got);
        }
        return CFakeDevice::Close();
    }
};

class ModuleDetectorTest : public ::testing::Test {
protected:
    // AttachDevice takes ownership of the fake. m_device keeps a raw pointer to it so tests can
    // set answers and read what was sent, and that pointer lasts as long as m_link.
    CLinkwell m_link;
    CPortsDevice* m_device = nullptr;
    CPortTable m_table;
    std::vector<std::string> m_shown;

    void SetUp() override {
        auto device = std::make_unique<CPortsDevice>();
        m_device = device.get();
        m_link.AttachDevice(std::move(device));
    }
    void SetPorts(const CStringArray& ports) {
        // Only port names are given; the lookup lambda returns no value for any port.
        m_table.Refresh(ports, {}, [](const std::string&) { return std::nullopt; });
    }
    monitor::DetectionOutcome Run() {
        // A fresh detector is built for every run. Its display callback records each message in
        // m_shown, in the order shown.
        CModuleDetector detector(m_link,
                                 [this](const std::string& text) { m_shown.push_back(text); });
        return detector.Run(m_table, 9600);
    }
};

} // namespace

TEST(ModuleDetectorProbeTest, TheProbeIsTheSoftwareVersionCommandWithElevenZeroBytes) {
    const TelegramStructure::BasicTelegram probe = CModuleDetector::ProbeTelegram();
    EXPECT_TRUE(probe.m_valid);
    EXPECT_EQ(probe.m_kind, TelegramStructure::KIND_TCT);
    const std::vector<BYTE> frame(probe.m_serialTelegram, probe.m_serialTelegram + 16);
    std::vector<BYTE> expected{0xA5, 0x5A, 0xAD, 0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The checksum is the low byte of the header plus the code: 0xAD + 0x4B = 173 + 75 = 248 =
    // 0xF8. The eleven zero bytes add nothing.
    expected.push_back(static_cast<BYTE>(0xAD + 0x4B));
    EXPECT_EQ(frame, expected);
}

TEST_F(ModuleDetectorTest, AnswersNameTheModuleAndSilencePortsGetNoModule) {
    SetPorts({"p1", "p2", "p3", "p4"});
    // Entry 2 is p3, which stays silent. The check on ComboTexts shows that its old word is
    // removed.
    m_table.Entry(2).m_module = "Transceiver"; // the last detection's word goes when silent
    m_device->m_answers["p2"] = kCommandAnswer;
    m_device->m_answers["p4"] = kRadioTelegram;
    std::vector<BYTE> broken = kCommandAnswer;
    // Flipping every bit of the checksum byte makes the frame fail its check, so p1 is reported as
    // having no module.
    broken.back() ^= 0xFF;
    m_device->m_answers["p1"] = broken; // a spoilt frame identifies nothing

    const monitor::DetectionOutcome outcome = Run();
    EXPECT_EQ(outcome.m_transceivers, 1);
    EXPECT_EQ(outcome.m_receivers, 1);
    // p2 is the first port with a module, so its index 1 is reported and named in the summary.
    EXPECT_EQ(outcome.m_firstFound, std::optional<std::size_t>(1));
    EXPECT_FALSE(outcome.m_bStoppedEarly);
    EXPECT_EQ(m_table.ComboTexts(),
              (std::vector<std::string>{"p1", "p2 - Transceiver", "p3", "p4 - Receiver"}));
    EXPECT_EQ(m_shown, (std::vector<std::string>{
                           "Port p1 opened, please send telegrams\n Waiting for telegrams ...",
                           "No module detected\nOn port p1",
                           "Port p2 opened, please send telegrams\n Waiting for telegrams ...",
                           "Transceiver\nOn port p2",
                           "Port p3 opened, please send telegrams\n Waiting for telegrams ...",
                           "No module detected\nOn port p3",
                           "Port p4 opened, please send telegrams\n Waiting for telegrams ...",
                           "Receiver\nOn port p4",
                       }));
    EXPECT_EQ(CModuleDetector::SummaryText(outcome, m_table),
              "Transcievers found: 1\nReceivers found: 1\nSelecting module: p2\n");
    // One probe per port, the port closed after each.
    const TelegramStructure::BasicTelegram probe = CModuleDetector::ProbeTelegram();
    // The bytes sent should be exactly four copies of the probe, one per port in port order, with
    // the device closed at the end.
    std::vector<BYTE> probes;
    for (int i = 0; i < 4; ++i)
        probes.insert(probes.end(), probe.m_serialTelegram, probe.m_serialTelegram + 16);
    EXPECT_EQ(m_device->Sent(), probes);
    EXPECT_FALSE(m_link.IsDeviceOpen());
}

// p1 never opens, so it gets no probe, no message and no change to its word. With nothing found,
// the summary has no "Selecting module" line.
TEST_F(ModuleDetectorTest, APortThatDoesNotOpenIsSkippedAndKeepsItsWord) {
    SetPorts({"p1", "p2"});
    m_table.Entry(0).m_module = "Receiver";
    m_device->m_refuseOpen.insert("p1");
    const monitor::DetectionOutcome outcome = Run();
    EXPECT_EQ(m_device->m_opened, (std::vector<std::string>{"p2"}));
    EXPECT_EQ(m_table.ComboTexts(), (std::vector<std::string>{"p1 - Receiver", "p2"}));
    EXPECT_EQ(outcome.m_firstFound, std::nullopt);
    EXPECT_EQ(CModuleDetector::SummaryText(outcome, m_table),
              "Transcievers found: 0\nReceivers found: 0\n");
}

// The refused close on p2 ends the run: p3 is never opened, so its transceiver answer is not
// counted and only the receiver on p1 is reported.
TEST_F(ModuleDetectorTest, APortThatDoesNotCloseEndsTheRunWithTheResultsSoFar) {
    SetPorts({"p1", "p2", "p3"});
    m_device->m_answers["p1"] = kRadioTelegram;
    m_device->m_answers["p3"] = kCommandAnswer;
    m_device->m_refuseClose.insert("p2");
    const monitor::DetectionOutcome outcome = Run();
    EXPECT_TRUE(outcome.m_bStoppedEarly);
    EXPECT_EQ(m_device->m_opened, (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(outcome.m_receivers, 1);
    EXPECT_EQ(outcome.m_transceivers, 0);
    EXPECT_EQ(m_table.ComboTexts(), (std::vector<std::string>{"p1 - Receiver", "p2", "p3"}));
}

TEST_F(ModuleDetectorTest, TheBlockingReceiveGoesThroughTheRunner) {
    SetPorts({"p1"});
    m_device->m_answers["p1"] = kCommandAnswer;
    int runs = 0;
    // The third argument runs the blocking receive. With one port it is called exactly once, and
    // it must call the job for an answer to be read; the display callback is left empty.
    CModuleDetector detector(m_link, {}, [&runs](const std::function<void()>& job) {
        ++runs;
        job();
    });
    EXPECT_EQ(detector.Run(m_table, 9600).m_transceivers, 1);
    EXPECT_EQ(runs, 1);
}
