// The monitor form on a port that relays the telegrams of several receivers: the log list
// shows each telegram's receiver and the statistics list the receivers that hear each
// sender; on a plain port neither column appears.

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/StatLines.h"
#include "monitor/WindowMessages.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/MonitorStatusBar.h"

#include "RelayingFakeDevice.h"
#include "support/PseudoTerminal.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each slot runs on a fresh view built in init, so column counts read before Connect belong to a
// view that has not yet seen any receiver name.
class SiteColumnViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    std::unique_ptr<CCorvaneView> m_view;
    // Non-owning pointer into the device that init moves into m_link; it lets the tests feed
    // frames after the link has taken ownership, and it stays valid only until cleanup resets
    // m_link.
    CRelayingFakeDevice* m_relay = nullptr;

    // Polled by the QTRY macros, because fed frames reach the log list only after the view has
    // handled them.
    int Lines() const { return m_view->LogList().Model().LineCount(); }
    // The link is toggled by posting the view's own message rather than by a direct call, so the
    // connection takes the same path as a user action; the wait allows up to 5 s for IsConnected.
    void Connect() {
        m_view->NotifyTarget().PostMessage(UM_TOGGLE_LINK, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->IsConnected(), 5000);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        // Log files go into the temporary folder, so nothing is written outside it.
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
        m_link = std::make_unique<CLinkwell>();
        auto relay = std::make_unique<CRelayingFakeDevice>();
        m_relay = relay.get();
        m_link->AttachDevice(std::move(relay));
        // The view keeps references to the link, the settings and the message service, so these
        // must outlive it.
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetStatusBar(m_statusBar.get());
    }
    // The view goes first because it refers to the link and to the status bar it was given as a
    // raw pointer; resetting the link also destroys the relay device that m_relay points at.
    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
    }

    // Two senders: 0x01800001 reaches the view through floor-1 and through floor-2, while
    // 0x01800002 comes only through floor-2, giving three log lines and two statistics lines.
    void theListsShowTheReceiversOfASite() {
        const CLogListModel& log = m_view->LogList().Model();
        const CLogListModel& stat = m_view->StatModel();
        const int logColumns = log.ColumnCount();
        const int firstByte = m_view->LogList().FirstByteColumn();
        Connect();
        m_relay->FeedFrom("floor-1", RadioFrame(0x07, 0x08280B80, 0x01800001, 0x00));
        m_relay->FeedFrom("floor-2", RadioFrame(0x07, 0x08280B80, 0x01800001, 0x00));
        m_relay->FeedFrom("floor-2", RadioFrame(0x07, 0x08280B80, 0x01800002, 0x00));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 3, 10000);

        const int receiver = m_view->LogList().ReceiverColumn();
        // The receiver column takes the place where the raw bytes began and pushes them one to the
        // right, so its index equals the first byte column read before any named frame arrived.
        QCOMPARE(receiver, firstByte);
        QCOMPARE(log.ColumnCount(), logColumns + 1);
        QCOMPARE(log.ColumnTitle(receiver), QStringLiteral("Receiver"));
        QCOMPARE(log.ItemText(0, receiver), QStringLiteral("floor-1"));
        QCOMPARE(log.ItemText(1, receiver), QStringLiteral("floor-2"));
        QCOMPARE(log.ItemText(2, receiver), QStringLiteral("floor-2"));
        // The raw bytes follow the receiver.
        QCOMPARE(log.ItemText(0, receiver + 1), QStringLiteral("0xA5"));

        // The heard-by column is appended after the fixed statistics columns, so its index is
        // kStatColumnCount.
        QCOMPARE(stat.ColumnCount(), monitor::kStatColumnCount + 1);
        const int heardBy = monitor::kStatColumnCount;
        QCOMPARE(stat.ColumnTitle(heardBy), QStringLiteral("Heard by"));
        QCOMPARE(stat.LineCount(), 2);
        // Each receiver is listed with the number of telegrams it relayed from that sender:
        // 0x01800001 came once through each floor.
        QCOMPARE(stat.ItemText(0, heardBy), QStringLiteral("floor-1 (1), floor-2 (1)"));
        QCOMPARE(stat.ItemText(1, heardBy), QStringLiteral("floor-2 (1)"));
    }

    void aPlainPortShowsNoReceiverColumn() {
        // The same device without receiver names: the frames of one module.
        const CLogListModel& log = m_view->LogList().Model();
        const int logColumns = log.ColumnCount();
        Connect();
        m_relay->Feed(RadioFrame(0x07, 0x08280B80, 0x01800001, 0x00));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 1, 10000);
        // -1 stands for no receiver column; neither list gains a column when no frame carries a
        // receiver name.
        QCOMPARE(m_view->LogList().ReceiverColumn(), -1);
        QCOMPARE(log.ColumnCount(), logColumns);
        QCOMPARE(m_view->StatModel().ColumnCount(), monitor::kStatColumnCount);
        QCOMPARE(log.ItemText(0, m_view->LogList().FirstByteColumn()), QStringLiteral("0xA5"));
    }
};

// QTEST_MAIN creates the application object that the view's widgets need.
QTEST_MAIN(SiteColumnViewTest)
#include "SiteColumnViewTest.moc"
