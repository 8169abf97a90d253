// What the dialogs send shows up in the monitor's log window: once per telegram, as TRT or
// TCT, and only when the settings show that kind.

#include "DialogTestUtil.h"
#include "SimLink.h"

#include "sending/ui/DlgSendTCT.h"
#include "sending/ui/DlgSend_Kbx62.h"
#include "sending/ui/DlgSend_TelTypes.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulcom/ModulCom.h"
#include "monitor/SettingsStore.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogList.h"

#include <QPushButton>
#include <QTest>

using namespace sendingtest;

class SentTelegramLogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CSimLink> m_sim;
    std::unique_ptr<CSettingsStore> m_settings;
    CScriptedMessageService m_messages;
    std::unique_ptr<CCorvaneView> m_view;

    // Reads the type column of every line in the view's log list.
    QStringList LoggedTypes() const {
        QStringList types;
        const CLogListModel& model = m_view->LogList().Model();
        for (int line = 0; line < model.LineCount(); ++line)
            types << model.ItemText(line, CLogList::COL_TYPE);
        return types;
    }

private slots:
    void init() {
        m_sim = std::make_unique<CSimLink>();
        // The settings file path has no file behind it, so no file on disk shapes the settings.
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini", "/tmp");
        m_view = std::make_unique<CCorvaneView>(m_sim->Link(), *m_settings, m_messages);
        std::string error;
        // Sent and received telegrams go to the view's notify target instead of CSimLink's own log
        // window.
        QVERIFY2(m_sim->Connect(error, &m_view->NotifyTarget()), error.c_str());
    }

    // The view is built on the link, so it is destroyed before the link's owner.
    void cleanup() {
        m_view.reset();
        m_sim.reset();
    }

    void everySentTelegramIsLoggedOnce() {
        CDlgSendTCT command(m_sim->Link(), m_messages);
        DlgSend_Kbx62 pushbutton(m_sim->Link(), m_messages);
        CDlgSend_TelTypes trtFree(m_sim->Link(), m_messages);
        command.Open();
        pushbutton.Open();
        trtFree.Open();
        // Each dialog sends once: a TCT command, a pushbutton TRT and a TRT free frame.
        Choose(Ctl<QComboBox>(&command, 499), QStringLiteral("RESET"));
        Ctl<QPushButton>(&command, 498)->click();
        Ctl<QPushButton>(&pushbutton, 258)->click();
        Ctl<QPushButton>(&trtFree, 447)->click();
        QCOMPARE(m_sim->Frames(3).size(), size_t{3});
        // Log lines appear only as events are processed, so the test pumps until three have
        // arrived.
        QVERIFY(m_sim->PumpUntil([&] { return LoggedTypes().size() >= 3; }));
        QCOMPARE(LoggedTypes(), (QStringList{"TCT", "TRT", "TRT"}));
    }

    void aKindTheSettingsHideIsNotLogged() {
        // With TCT display off, the command frame is still sent but leaves no line in the log.
        m_settings->m_bShowTCT = 0;
        CDlgSendTCT command(m_sim->Link(), m_messages);
        DlgSend_Kbx62 pushbutton(m_sim->Link(), m_messages);
        command.Open();
        pushbutton.Open();
        Ctl<QPushButton>(&command, 498)->click(); // the bootloader start, confirmed
        Ctl<QPushButton>(&pushbutton, 258)->click();
        QCOMPARE(m_sim->Frames(2).size(), size_t{2});
        QVERIFY(m_sim->PumpUntil([&] { return !LoggedTypes().isEmpty(); }));
        QCOMPARE(LoggedTypes(), QStringList{"TRT"});
    }
};

int RunSentTelegramLogTest(int argc, char** argv) {
    SentTelegramLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SentTelegramLogTest.moc"
