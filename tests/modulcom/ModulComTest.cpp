/*
 * Tests the process-wide ModulCom object, which ref creates on first use and DeleteInstance
 * removes. Each fixture test therefore attaches a fresh CFakeDevice in SetUp and deletes the
 * instance in TearDown, so no state carries over. CRecordingWindow stands in for a window:
 * telegrams reach it through PostMessage as heap copies it takes ownership of. The tests cover the
 * list of receiving dialogs, which telegram kinds reach them with which message, what SendTelegram
 * stamps on a telegram, and what InitCorvaneAPI puts in its table.
 */
#include "modulcom/ModulCom.h"
#include "modulcom/CorvaneApi.h"

#include "monitor/WindowMessages.h"

#include "FakeDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

// Records what is posted to it and owns the posted copies, as a window would.
class CRecordingWindow : public CReceivingWindow {
public:
    struct SPost {
        UINT message;
        std::unique_ptr<BasicTelegram> telegram;
    };

    explicit CRecordingWindow(bool hasWindow = true) : m_hasWindow(hasWindow) {}
    bool HasWindow() const override { return m_hasWindow; }
    // lParam carries a heap telegram. Wrapping it in a unique_ptr takes ownership, so the copy is
    // freed with the window. m_lock serializes posting with the readers below.
    void PostMessage(UINT message, WPARAM, LPARAM lParam) override {
        std::lock_guard lock(m_lock);
        m_posts.push_back(
            {message, std::unique_ptr<BasicTelegram>(reinterpret_cast<BasicTelegram*>(lParam))});
    }
    std::vector<UINT> Messages() {
        std::lock_guard lock(m_lock);
        std::vector<UINT> messages;
        for (const SPost& post : m_posts)
            messages.push_back(post.message);
        return messages;
    }
    // The reference stays valid after later posts, because a unique_ptr's target does not move
    // when the vector grows. It ends with the window.
    const BasicTelegram& Telegram(std::size_t index) {
        std::lock_guard lock(m_lock);
        return *m_posts.at(index).telegram;
    }

private:
    bool m_hasWindow;
    std::mutex m_lock;
    std::vector<SPost> m_posts;
};

// Only the kind and the ID are set, which is all that the dialog routing tests look at.
BasicTelegram WithKind(int kind, DWORD id = 0x1234) {
    BasicTelegram telegram;
    telegram.m_kind = kind;
    telegram.m_id = id;
    return telegram;
}

// A radio telegram to transmit (kind 3), framed.
BasicTelegram TransmitTelegram() {
    BasicTelegram telegram;
    telegram.m_length = 11;
    telegram.m_org = 0x07;
    telegram.m_data = 0x01020304;
    telegram.m_id = 0x00ABCDEF;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A framing failure is still reported.
    EXPECT_TRUE(telegram.encapsulateTRT());
    return telegram;
}

class ModulComTest : public testing::Test {
protected:
    void SetUp() override {
        // The raw pointer stays valid until TearDown, because ownership passes to the ModulCom
        // instance, which DeleteInstance destroys.
        auto device = std::make_unique<CFakeDevice>();
        m_device = device.get();
        ModulCom::ref(nullptr).AttachDevice(std::move(device));
    }
    void TearDown() override { ModulCom::DeleteInstance(); }
    ModulCom& Modul() { return ModulCom::ref(nullptr); }

    CFakeDevice* m_device = nullptr;
};

TEST(ModulComInstance, IsCreatedOnFirstUseAndDeletedByItsOwner) {
    // This plain test has no fixture, so it relies on every earlier test having deleted the
    // instance.
    ASSERT_EQ(ModulCom::pPointer, nullptr);
    ModulCom& first = ModulCom::ref(nullptr);
    EXPECT_EQ(ModulCom::pPointer, &first);
    EXPECT_EQ(&ModulCom::ref(nullptr), &first);
    // Passing an existing pointer returns that same instance.
    EXPECT_EQ(&ModulCom::ref(&first), &first);
    EXPECT_FALSE(first.IsDeviceOpen());

    ModulCom::DeleteInstance();
    EXPECT_EQ(ModulCom::pPointer, nullptr);
    // A fresh, unconnected instance afterwards.
    ModulCom& second = ModulCom::ref(nullptr);
    EXPECT_EQ(ModulCom::pPointer, &second);
    ModulCom::DeleteInstance();
    ModulCom::DeleteInstance(); // nothing left: harmless
}

TEST_F(ModulComTest, TheDialogListKeepsOrderAndDuplicates) {
    CRecordingWindow a;
    CRecordingWindow b;
    EXPECT_FALSE(Modul().IsReceivingDlgActive());
    Modul().AddReceivingDlg(&a);
    Modul().AddReceivingDlg(&b);
    // `a` is listed twice, so each passed telegram is posted to it twice; `b` gets one.
    Modul().AddReceivingDlg(&a);
    EXPECT_TRUE(Modul().IsReceivingDlgActive());

    Modul().PassRcvTelegramToDlg(WithKind(0));
    EXPECT_EQ(a.Messages().size(), 2u);
    EXPECT_EQ(b.Messages().size(), 1u);

    // Removing takes the first entry only; an unknown dialog changes nothing.
    Modul().RemoveReceivingDlg(&a);
    CRecordingWindow stranger;
    Modul().RemoveReceivingDlg(&stranger);
    Modul().PassRcvTelegramToDlg(WithKind(0));
    EXPECT_EQ(a.Messages().size(), 3u);
    EXPECT_EQ(b.Messages().size(), 2u);
    Modul().RemoveReceivingDlg(&b);
    Modul().RemoveReceivingDlg(&a);
    EXPECT_FALSE(Modul().IsReceivingDlgActive());
}

TEST_F(ModulComTest, ReceivedTelegramsReachTheDialogsByKind) {
    CRecordingWindow open;
    CRecordingWindow closed(false);
    Modul().AddReceivingDlg(&closed);
    Modul().AddReceivingDlg(&open);

    // Only kinds 0, 1 and 2 post UM_TELEGRAM_RECEIVED, and kind 4 posts UM_COMMAND_ANSWER; the
    // others post nothing. The fourth post is kind 4, whose ID is 100 + 4 = 104.
    for (int kind : {0, 1, 2, 4, 3, 5, 6, 7, -1})
        Modul().PassRcvTelegramToDlg(WithKind(kind, static_cast<DWORD>(100 + kind)));

    EXPECT_EQ(open.Messages(), (std::vector<UINT>{UM_TELEGRAM_RECEIVED, UM_TELEGRAM_RECEIVED,
                                                  UM_TELEGRAM_RECEIVED, UM_COMMAND_ANSWER}));
    EXPECT_EQ(open.Telegram(0).m_id, 100u);
    EXPECT_EQ(open.Telegram(3).m_id, 104u);
    EXPECT_EQ(open.Telegram(3).m_kind, 4);
    // A registered dialog without a window is skipped.
    EXPECT_TRUE(closed.Messages().empty());
    Modul().RemoveReceivingDlg(&open);
    Modul().RemoveReceivingDlg(&closed);
}

TEST_F(ModulComTest, SendingTimeStampsAndNamesTheTelegram) {
    ASSERT_TRUE(Modul().Open("fake0", nullptr));
    BasicTelegram telegram = TransmitTelegram();
    telegram.m_typeName.clear();
    // A nonzero result means success. Sending fills in the type name that was cleared above and
    // stamps the current time.
    EXPECT_NE(Modul().SendTelegram(&telegram, 1), 0);
    EXPECT_EQ(telegram.m_typeName, "TRANSMIT RADIO TELEGRAM");
    EXPECT_GE(telegram.m_time.wYear, 2020);
    // The fake device received 14 bytes for this framed telegram.
    EXPECT_EQ(m_device->Sent().size(), 14u);

    // A command keeps the name its frame builder gave it.
    BasicTelegram command;
    ASSERT_TRUE(command.encapsulateTCT(0x4B, nullptr, 0));
    const std::string name = command.m_typeName;
    ASSERT_FALSE(name.empty());
    Modul().SendTelegram(&command, 1);
    EXPECT_EQ(command.m_typeName, name);
}

TEST_F(ModulComTest, ALoggedTelegramIsPostedOnlyWhileReceivingRuns) {
    ASSERT_TRUE(Modul().Open("fake0", nullptr));
    CRecordingWindow monitor;
    BasicTelegram telegram = TransmitTelegram();

    // Not receiving: sent and stamped, but nobody shows it.
    EXPECT_NE(Modul().SendTelegram(&telegram, 1), 0);
    EXPECT_TRUE(monitor.Messages().empty());

    ASSERT_TRUE(Modul().StartReceivingTelegrams(&monitor, 100, 0x8004, 0x8003));
    // With 0 as the second argument nothing is posted; with 1 a UM_TELEGRAM_SENT follows. So only
    // one post is expected.
    EXPECT_NE(Modul().SendTelegram(&telegram, 0), 0);
    EXPECT_NE(Modul().SendTelegram(&telegram, 1), 0);
    ASSERT_TRUE(Modul().StopReceivingTelegrams(FALSE));
    EXPECT_EQ(monitor.Messages(), std::vector<UINT>{UM_TELEGRAM_SENT});
    EXPECT_EQ(monitor.Telegram(0).m_id, 0x00ABCDEFu);
    EXPECT_EQ(monitor.Telegram(0).m_typeName, telegram.m_typeName);

    // After the stop the library still knows the window, but receiving is over.
    EXPECT_NE(Modul().SendTelegram(&telegram, 1), 0);
    EXPECT_EQ(monitor.Messages().size(), 1u);
}

TEST_F(ModulComTest, AFailedSendIsReportedOnlyThroughItsResult) {
    BasicTelegram telegram = TransmitTelegram();
    telegram.m_typeName.clear();
    // This test never calls Open, so the send fails with 0. The telegram is still named and
    // stamped.
    EXPECT_EQ(Modul().SendTelegram(&telegram, 1), 0); // the port is not open
    EXPECT_EQ(telegram.m_typeName, "TRANSMIT RADIO TELEGRAM");
    EXPECT_GE(telegram.m_time.wYear, 2020);
}

TEST(CorvaneApi, FillsTheTableOnlyWhenThereIsOne) {
    // Without a table InitCorvaneAPI returns 0; with one it returns 1 and fills all three entries.
    EXPECT_EQ(InitCorvaneAPI(nullptr), 0);
    ModuleApiTable table{};
    ASSERT_EQ(InitCorvaneAPI(&table), 1);
    ASSERT_NE(table.GetModulCom, nullptr);
    ASSERT_NE(table.AddLogLine, nullptr);
    ASSERT_NE(table.AddLogColumn, nullptr);
    EXPECT_EQ(table.GetModulCom(), &ModulCom::ref(nullptr));
    // Without a monitor window nothing is added.
    EXPECT_EQ(table.AddLogLine({"", "a"}, 0), 0);
    EXPECT_EQ(table.AddLogColumn("x", "y", 10), -1);
    // GetModulCom created the instance, so it is deleted here; otherwise the next test would not
    // start with a null pointer.
    ModulCom::DeleteInstance();
}

} // namespace
