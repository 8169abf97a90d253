/*
 * Tests of CProfileViewer without a window. It loads a list of profiles from XML, learns a profile
 * from a teach-in radio telegram or lets one be chosen by hand, and then decodes the followed
 * sender's data telegrams into the gauges of its document. The fixture runs each test in a fresh
 * current folder, so a profiles.xml written there wins, while the fallback folder points at the
 * shipped file. A flag read through a callback says whether the device is open, and a scripted
 * service collects the boxes shown.
 */
#include "support/ProfileFile.h"

#include "plugins/profileviewer/ProfileViewer.h"

#include "messagebox/testing/ScriptedMessageService.h"

#include "modulesim/FrameBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using EList = CProfileViewer::EList;
constexpr DWORD SENSOR = 0x0180A1B2;
constexpr DWORD OTHER = 0x00ABCDEF;
constexpr DWORD TEACH_IN_07_02_05 = 0x08280B80; // manufacturer 0x00B

// Takes the length from the low five bits of the header byte, and stamps a fixed receive time that
// reads back as "09:07:05".
TelegramStructure::BasicTelegram Telegram(BYTE org, DWORD data, DWORD id) {
    const std::vector<BYTE> frame = modulesim::buildRadioFrame({org, data, id, 0});
    TelegramStructure::BasicTelegram telegram;
    std::copy(frame.begin(), frame.end(), telegram.m_serialTelegram);
    telegram.m_length = static_cast<BYTE>(frame[2] & 0x1F);
    telegram.m_time.wHour = 9;
    telegram.m_time.wMinute = 7;
    telegram.m_time.wSecond = 5;
    return telegram;
}

// The viewer in a current folder of its own, with the shipped profile file beside "the
// program".
class ProfileViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousFolder = std::filesystem::current_path();
        // The viewer's relative file name now resolves in the test's own folder first. The shipped
        // file is reached only through the fallback folder.
        std::filesystem::current_path(m_cwd.Folder());
        m_viewer.SetFallbackFolder(std::filesystem::path(SHIPPED_PROFILES).parent_path().string());
    }
    // Restores the current folder, which is shared by the whole process, so later tests do not run
    // in this test's temporary folder.
    void TearDown() override { std::filesystem::current_path(m_previousFolder); }

    bool Receive(BYTE org, DWORD data, DWORD id) {
        auto telegram = Telegram(org, data, id);
        return m_viewer.HandleTelegram(telegram);
    }
    std::vector<std::string> Texts(EList list) const {
        std::vector<std::string> texts;
        for (const auto& entry : m_viewer.Entries(list))
            texts.push_back(entry.text);
        return texts;
    }
    // Leaves the viewer following SENSOR with profile 07-02-05.
    void LearnSensor() {
        m_viewer.Start();
        m_viewer.ToggleTeachIn(true);
        ASSERT_TRUE(m_viewer.TeachInArmed());
        ASSERT_TRUE(Receive(7, TEACH_IN_07_02_05, SENSOR));
    }

    ProfileFile m_cwd;
    std::filesystem::path m_previousFolder;
    CScriptedMessageService m_messages;
    // Read through the callback on each teach-in request, so a test can close the device after
    // construction.
    bool m_deviceOpen = true;
    // Declared last, so the message service and the flag it captures are built before it.
    CProfileViewer m_viewer{m_messages, [this] { return m_deviceOpen; }};
};

TEST_F(ProfileViewerTest, StartsInTeachInModeWithTheShippedFileWhenTheFolderHasNone) {
    m_viewer.Start();
    EXPECT_EQ(m_viewer.StatusTitle(), "Press 'Start Teach-In' button to start Teach-In mode.");
    EXPECT_TRUE(m_viewer.TeachInMode());
    EXPECT_FALSE(m_viewer.TeachInArmed());
    EXPECT_EQ(m_viewer.ChipIdText(), "N/A");
    EXPECT_EQ(m_viewer.LearntFields()[0], "N/A");
    // The current folder has no file, so these entries come from the shipped file, and the first
    // entry of each list is chosen.
    EXPECT_EQ(Texts(EList::Org),
              (std::vector<std::string>{"[0x05] RPS Telegram", "[0x06] 1BS Telegram",
                                        "[0x07] 4BS Telegram"}));
    EXPECT_EQ(m_viewer.Chosen(EList::Org), 0);
    EXPECT_EQ(Texts(EList::Func).size(), 2U);
    EXPECT_EQ(m_viewer.Chosen(EList::Type), 0);
    EXPECT_EQ(m_viewer.TeachInButtonText(), "Start Teach-In");
}

TEST_F(ProfileViewerTest, AFileInTheCurrentFolderAndATypedNameWin) {
    m_cwd.Write("<p><org value='9' name='here'/></p>");
    m_viewer.Start();
    EXPECT_EQ(Texts(EList::Org), std::vector<std::string>{"[0x09] here"});

    std::filesystem::remove(m_cwd.Folder() / "profiles.xml");
    // With the typed name missing, the result is a load failure rather than the shipped file. A
    // malformed file gives a parse failure instead.
    m_viewer.SetFileName("./profiles.xml"); // typed: exactly this file, no fallback
    m_viewer.ReloadXml();
    EXPECT_EQ(m_viewer.StatusTitle(), "Failed to load XML");
    m_cwd.Write("<p><org></p>", "bad.xml");
    m_viewer.SetFileName("bad.xml");
    m_viewer.ReloadXml();
    EXPECT_EQ(m_viewer.StatusTitle(), "Failed to parse XML");
}

TEST_F(ProfileViewerTest, TeachInWithoutAConnectionIsRefusedWithAMessage) {
    m_viewer.Start();
    m_deviceOpen = false;
    // With the device closed, arming is refused with one warning, and the status title stays as it
    // was.
    m_viewer.ToggleTeachIn(true);
    EXPECT_FALSE(m_viewer.TeachInArmed());
    ASSERT_EQ(m_messages.Messages().size(), 1U);
    const SMessage& message = m_messages.Messages()[0].message;
    EXPECT_EQ(message.caption, "Readout");
    EXPECT_EQ(message.text, "Corvane is not connected. Please Connect first.");
    EXPECT_EQ(message.icon, EMessageIcon::Warning);
    EXPECT_EQ(m_viewer.StatusTitle(), "Press 'Start Teach-In' button to start Teach-In mode.");
}

TEST_F(ProfileViewerTest, TheTeachInTelegramSelectsTheProfileAndTheSender) {
    m_viewer.Start();
    m_viewer.ToggleTeachIn(true);
    EXPECT_EQ(m_viewer.TeachInButtonText(), "Stop Teach-In");
    // rfind at position 0 only checks that the title begins with this text.
    EXPECT_EQ(m_viewer.StatusTitle().rfind("Waiting for Teach-In telegram.", 0), 0U);
    EXPECT_TRUE(Receive(7, TEACH_IN_07_02_05, SENSOR));

    EXPECT_EQ(m_viewer.Org(), 7);
    EXPECT_EQ(m_viewer.Func(), 2);
    EXPECT_EQ(m_viewer.Type(), 5);
    EXPECT_EQ(m_viewer.Manufacturer(), 0x00B);
    EXPECT_EQ(m_viewer.StatusTitle(), "DPF:07-02-05  Halvora Temperature Sensor Range 0 to +40 °C");
    EXPECT_EQ(m_viewer.LearntFields()[1], "[0x02] Temperature Sensor");
    // 0x0180A1B2 shows as lowercase hex without its leading zero.
    EXPECT_EQ(m_viewer.ChipIdText(), "180a1b2");
    EXPECT_FALSE(m_viewer.TeachInArmed());
    EXPECT_EQ(m_viewer.TeachInButtonText(), "Start Teach-In");
    EXPECT_EQ(m_viewer.TelegramType(), "Learn-In");
    EXPECT_EQ(m_viewer.TelegramCount(), 0);
    EXPECT_EQ(m_viewer.LastTelegramTime(), "N/A"); // the sender was not followed yet
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(ProfileViewerTest, DataOfTheFollowedSenderIsDecodedAndCounted) {
    LearnSensor();
    // DB1 = 255 - degrees * 255 / 40; DB0 with the learn bit set.
    EXPECT_TRUE(Receive(7, 0x00008008, SENSOR));
    ASSERT_EQ(m_viewer.Document().LinearValues().size(), 1U);
    const CLinearValue& gauge = *m_viewer.Document().LinearValues()[0];
    EXPECT_NEAR(gauge.History().back(), 40.0 * (255 - 0x80) / 255, 1e-4);
    EXPECT_EQ(m_viewer.TelegramType(), "Data");
    EXPECT_EQ(m_viewer.LastTelegramTime(), "09:07:05");
    EXPECT_EQ(m_viewer.TelegramCount(), 1);
    EXPECT_EQ(m_viewer.DataTelegramCount(), 1);

    // Other senders, and telegrams of other kinds, change nothing.
    EXPECT_FALSE(Receive(7, 0x00000008, OTHER));
    EXPECT_FALSE(Receive(7, TEACH_IN_07_02_05, OTHER));
    EXPECT_FALSE(Receive(5, 0x30000000, OTHER));
    EXPECT_FALSE(Receive(0x0A, 0x00000008, SENSOR)); // not RPS, 1BS or 4BS
    EXPECT_EQ(m_viewer.TelegramCount(), 1);
    EXPECT_EQ(m_viewer.DataTelegramCount(), 1);
    EXPECT_EQ(gauge.History().size(), 1U);

    // A teach-in telegram without profile while not armed: counted as learn telegram only.
    EXPECT_TRUE(Receive(7, 0x00000000, SENSOR));
    EXPECT_EQ(m_viewer.TelegramType(), "Learn-In");
    EXPECT_EQ(m_viewer.TelegramCount(), 2);
    EXPECT_EQ(m_viewer.LearnTelegramCount(), 1);
    EXPECT_EQ(m_viewer.Org(), 7);
    EXPECT_EQ(gauge.History().size(), 1U);
}

TEST_F(ProfileViewerTest, TheChipIdReadsAsHexadecimalWithOrWithoutPrefix) {
    // Each text reads as hex with an optional 0x prefix. Text that does not parse, including "N/A"
    // and a bare "0x", gives 0.
    const struct {
        const char* text;
        DWORD value;
    } cases[] = {{"0x1B2C3D", 0x1B2C3D},
                 {"1B2C3D", 0x1B2C3D},
                 {"ffffffff", 0xFFFFFFFF},
                 {"N/A", 0},
                 {"", 0},
                 {"0x", 0}};
    for (const auto& c : cases) {
        m_viewer.SetChipIdText(c.text);
        EXPECT_EQ(m_viewer.ChipId(), c.value) << c.text;
    }
}

TEST_F(ProfileViewerTest, ManualModeChoosesFromSortedListsAndSetsTheProfile) {
    m_viewer.Start();
    m_viewer.SetChipIdText("N/A");
    m_viewer.SetTeachInMode(false);
    EXPECT_EQ(m_viewer.StatusTitle(),
              "Set ChipID, select Org-Func-Type and press Set Profile button.");
    // Index 2 of the ORG list is [0x07], and its FUNC list comes back sorted by value.
    m_viewer.Choose(EList::Org, 2); // [0x07]
    EXPECT_EQ(Texts(EList::Func),
              (std::vector<std::string>{"[0x02] Temperature Sensor",
                                        "[0x04] Temperature and Humidity Sensor",
                                        "[0x06] Light Sensor", "[0x07] Occupancy Sensor"}));
    m_viewer.Choose(EList::Func, 0);
    m_viewer.Choose(EList::Type, 4);
    EXPECT_EQ(m_viewer.Entries(EList::Type)[4].text, "[0x05] Range 0 to +40 °C");
    m_viewer.SetProfile();
    // When the profile is chosen by hand the manufacturer part of the title is empty, which leaves
    // three spaces after the profile code instead of two.
    EXPECT_EQ(m_viewer.StatusTitle(), "DPF:07-02-05   Temperature Sensor Range 0 to +40 °C");
    EXPECT_TRUE(m_viewer.Document().HasProfile());

    // This chip ID equals SENSOR, so its telegrams feed the gauge: DB1 0xFF gives 40 * 0 / 255 =
    // 0.0.
    m_viewer.SetChipIdText("0x" + std::string("180A1B2"));
    EXPECT_TRUE(Receive(7, 0x0000FF08, SENSOR));
    EXPECT_EQ(m_viewer.Document().LinearValues()[0]->History().back(), 0.0);
}

TEST_F(ProfileViewerTest, AProfileMissingFromTheFileShowsUnknownSensor) {
    // One entry per list, chosen by default, so the title shows the FUNC and TYPE names "F T".
    m_cwd.Write("<p><org value='7' name='4BS'><func value='0x3F' name='F'>"
                "<type value='0x7F' name='T'/></func></org></p>");
    m_viewer.Start();
    m_viewer.SetTeachInMode(false);
    m_viewer.SetProfile();
    EXPECT_EQ(m_viewer.StatusTitle(), "DPF:07-3F-7F   F T");
    EXPECT_TRUE(m_viewer.Document().HasProfile());

    // A file that does not load leaves the lists as they were; their profile is unknown.
    m_cwd.Write("<p><org></p>");
    m_viewer.ReloadXml();
    EXPECT_EQ(m_viewer.StatusTitle(), "Failed to parse XML");
    EXPECT_FALSE(m_viewer.Document().HasProfile());
    EXPECT_EQ(Texts(EList::Org), std::vector<std::string>{"[0x07] 4BS"});
    m_viewer.SetProfile();
    EXPECT_EQ(m_viewer.StatusTitle(), "DPF:07-3F-7F   Unknown Sensor ");
    EXPECT_FALSE(m_viewer.Document().HasProfile());

    // A well-formed file without ORG entries loads and empties the lists.
    m_cwd.Write("<p/>");
    m_viewer.ReloadXml();
    EXPECT_TRUE(Texts(EList::Org).empty());
    m_viewer.SetProfile(); // nothing chosen: nothing happens
    EXPECT_EQ(m_viewer.StatusTitle(), "DPF:07-3F-7F   Unknown Sensor ");
}

TEST_F(ProfileViewerTest, SwitchingBackToManualRestoresTheChipId) {
    m_viewer.Start();
    m_viewer.SetTeachInMode(false);
    // The chip ID typed in manual mode is kept while teach-in mode shows "N/A", and it comes back
    // on the switch to manual.
    m_viewer.SetChipIdText("1b2c3d");
    m_viewer.SetTeachInMode(true);
    EXPECT_EQ(m_viewer.ChipIdText(), "N/A");
    m_viewer.SetTeachInMode(false);
    EXPECT_EQ(m_viewer.ChipIdText(), "1b2c3d");
}

} // namespace
