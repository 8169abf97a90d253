/*
 * Checks the settings dialog opened from CCorvaneView against a fresh CSettingsStore. Its controls
 * show the stored values, OK writes each control to its own key, and Cancel changes nothing.
 * Changing a line limit clears only the matching list. Receive feeds telegrams through
 * ProcessTelegram to fill the log list and statistics model, so line counts and numbering can be
 * checked around the dialog. Controls are found by id and cast to their widget types. init and
 * cleanup rebuild everything, and eachControlStoresItsKey also calls them itself for each case.
 */
#include "monitor/ui/SettingsDialog.h"
#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/MonitorStatusBar.h"

#include "FakeDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TelegramStructure::BasicTelegram;

namespace {

// A received radio telegram that becomes one log line and one statistics line of `id`.
BasicTelegram Received(DWORD id) {
    BasicTelegram telegram;
    telegram.m_kind = 0;
    telegram.m_length = 11;
    telegram.m_org = 0x05;
    telegram.m_typeName = "RECEIVE RADIO TELEGRAM";
    telegram.m_errorCode = TelegramStructure::RESULT_OK;
    // Receive gives ids from 0x100 upward, and the tests expect one statistics line per telegram.
    telegram.m_id = id;
    telegram.m_time.wYear = 2026;
    telegram.m_time.wMonth = 3;
    telegram.m_time.wDay = 10;
    telegram.m_time.wHour = 12;
    return telegram;
}

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    std::unique_ptr<CCorvaneView> m_view;

    // A second ShowSettingsDialog raises the open dialog; SettingsDialog returns the current one,
    // or null once it has closed.
    CSettingsDialog* Open() {
        m_view->ShowSettingsDialog();
        return m_view->SettingsDialog();
    }
    // Null if the control with that id is not a T.
    template <typename T> static T* Control(CSettingsDialog* dialog, int id) {
        return qobject_cast<T*>(dialog->Control(id));
    }
    int LogLines() const { return m_view->LogList().Model().LineCount(); }
    int StatLines() const { return m_view->StatModel().LineCount(); }
    // Nr column of the last row, which holds the newest count: 5 after five telegrams, and 3 after
    // three more under limit 2.
    QString FirstLogNumber() const {
        return m_view->LogList().Model().ItemText(LogLines() - 1, CLogList::COL_NR);
    }
    // Feeds count telegrams straight into the view, with ids 0x100, 0x101 and so on.
    void Receive(int count) {
        for (int i = 0; i < count; ++i)
            m_view->ProcessTelegram(Received(0x100 + static_cast<DWORD>(i)));
    }

private slots:
    void init() {
        // The view must go before m_link and m_settings are replaced under it.
        m_view.reset(); // the loop of cases makes a new one over the old
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetStatusBar(m_statusBar.get());
    }
    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
    }

    void theDialogShowsTheStoredValues() {
        m_settings->m_bShowRCT = 0;
        m_settings->m_bShowErrorMessages = 1;
        // Index 12 of the 15 rates is 115200, which the combo must show as current.
        m_settings->m_iUsedSerialBaudRateIndex = 12;
        m_settings->m_sLogValueSeparator = ",";
        m_settings->m_iMaxLogLineListCtrl = 123;
        m_settings->m_bAutoloadPlugins = 0;
        CSettingsDialog* dialog = Open();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        // TRT and TCT are not set in this test and show checked.
        QVERIFY(Control<QCheckBox>(dialog, CSettingsDialog::IDC_SHOW_TRT)->isChecked());
        QVERIFY(!Control<QCheckBox>(dialog, CSettingsDialog::IDC_SHOW_RCT)->isChecked());
        QVERIFY(Control<QCheckBox>(dialog, CSettingsDialog::IDC_SHOW_TCT)->isChecked());
        QVERIFY(Control<QCheckBox>(dialog, CSettingsDialog::IDC_SHOW_ERRORS)->isChecked());
        auto* baud = Control<QComboBox>(dialog, CSettingsDialog::IDC_BAUD);
        QStringList rates;
        for (int i = 0; i < baud->count(); ++i)
            rates << baud->itemText(i);
        QCOMPARE(rates,
                 (QStringList{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                              "38400", "56000", "57600", "115200", "128000", "256000"}));
        QCOMPARE(baud->currentText(), QStringLiteral("115200"));
        QCOMPARE(Control<QLineEdit>(dialog, CSettingsDialog::IDC_SEPARATOR)->text(),
                 QStringLiteral(","));
        // The separator field takes one character.
        QCOMPARE(Control<QLineEdit>(dialog, CSettingsDialog::IDC_SEPARATOR)->maxLength(), 1);
        QCOMPARE(Control<QLineEdit>(dialog, CSettingsDialog::IDC_LOG_LINES)->text(),
                 QStringLiteral("123"));
        // The statistics limit is not set here and reads 500.
        QCOMPARE(Control<QLineEdit>(dialog, CSettingsDialog::IDC_STAT_LINES)->text(),
                 QStringLiteral("500"));
        QVERIFY(!Control<QCheckBox>(dialog, CSettingsDialog::IDC_AUTOLOAD)->isChecked());
        dialog->reject();
    }

    // Each control, changed and confirmed with OK, lands in its own key.
    void eachControlStoresItsKey() {
        struct Case {
            int control;
            int CSettingsStore::*key;
            int expected;
        };
        // Each flag is toggled once from its init value: the three show flags and autoload become
        // 0, and show errors becomes 1.
        const Case flags[] = {
            {CSettingsDialog::IDC_SHOW_TRT, &CSettingsStore::m_bShowTRT, 0},
            {CSettingsDialog::IDC_SHOW_RCT, &CSettingsStore::m_bShowRCT, 0},
            {CSettingsDialog::IDC_SHOW_TCT, &CSettingsStore::m_bShowTCT, 0},
            {CSettingsDialog::IDC_SHOW_ERRORS, &CSettingsStore::m_bShowErrorMessages, 1},
            {CSettingsDialog::IDC_AUTOLOAD, &CSettingsStore::m_bAutoloadPlugins, 0},
        };
        for (const Case& c : flags) {
            // A fresh store and view per case, so one case's toggle cannot carry into the next.
            init();
            CSettingsDialog* dialog = Open();
            Control<QCheckBox>(dialog, c.control)->toggle();
            dialog->accept();
            QCOMPARE((*m_settings).*c.key, c.expected);
            cleanup();
        }
        init();
        CSettingsDialog* dialog = Open();
        Control<QComboBox>(dialog, CSettingsDialog::IDC_BAUD)->setCurrentIndex(9);
        auto* separator = Control<QLineEdit>(dialog, CSettingsDialog::IDC_SEPARATOR);
        separator->clear();
        // keyClicks types like a user, so maxLength applies; setText below then puts the wanted
        // comma back.
        QTest::keyClicks(separator, QStringLiteral("|,"));
        QCOMPARE(separator->text(), QStringLiteral("|")); // one character only
        separator->setText(QStringLiteral(","));
        Control<QLineEdit>(dialog, CSettingsDialog::IDC_LOG_LINES)->setText(QStringLiteral("50"));
        Control<QLineEdit>(dialog, CSettingsDialog::IDC_STAT_LINES)->setText(QStringLiteral("60"));
        dialog->accept();
        QCOMPARE(m_settings->m_iUsedSerialBaudRateIndex, 9);
        QCOMPARE(m_settings->m_sLogValueSeparator, std::string(","));
        QCOMPARE(m_settings->m_iMaxLogLineListCtrl, 50);
        QCOMPARE(m_settings->m_iMaxStatLineListCtrl, 60);
        // Valid values raise no message.
        QVERIFY(m_messages->Messages().empty());
    }

    // After Cancel, the stored values stay 1, 6, 300 and 500, and both lists keep their 3 lines.
    void cancelChangesNothing() {
        Receive(3);
        CSettingsDialog* dialog = Open();
        Control<QCheckBox>(dialog, CSettingsDialog::IDC_SHOW_TRT)->setChecked(false);
        Control<QComboBox>(dialog, CSettingsDialog::IDC_BAUD)->setCurrentIndex(0);
        Control<QLineEdit>(dialog, CSettingsDialog::IDC_LOG_LINES)->setText(QStringLiteral("1"));
        Control<QLineEdit>(dialog, CSettingsDialog::IDC_STAT_LINES)->setText(QStringLiteral("1"));
        dialog->reject();
        QCOMPARE(m_settings->m_bShowTRT, 1);
        QCOMPARE(m_settings->m_iUsedSerialBaudRateIndex, 6);
        QCOMPARE(m_settings->m_iMaxLogLineListCtrl, 300);
        QCOMPARE(m_settings->m_iMaxStatLineListCtrl, 500);
        QCOMPARE(LogLines(), 3);
        QCOMPARE(StatLines(), 3);
    }

    void loweringTheLogLimitEmptiesTheLogListAndRestartsTheNumbering() {
        Receive(5);
        QCOMPARE(FirstLogNumber(), QStringLiteral("5"));
        CSettingsDialog* dialog = Open();
        Control<QLineEdit>(dialog, CSettingsDialog::IDC_LOG_LINES)->setText(QStringLiteral("2"));
        dialog->accept();
        // Cutting the log limit from 300 to 2 empties the log list at once.
        QCOMPARE(LogLines(), 0);
        QCOMPARE(StatLines(), 5); // its limit did not change
        QCOMPARE(m_view->LogList().Model().LineLimit(), 2);
        // Three more telegrams under limit 2 keep only 2 rows, the last numbered 3.
        Receive(3);
        QCOMPARE(LogLines(), 2);
        QCOMPARE(FirstLogNumber(), QStringLiteral("3")); // counted from 1 again
    }

    // Only the statistics are emptied; the 4 log lines stay, and 3 later telegrams are capped at 2
    // statistics lines.
    void changingTheStatLimitEmptiesOnlyTheStatList() {
        Receive(4);
        CSettingsDialog* dialog = Open();
        Control<QLineEdit>(dialog, CSettingsDialog::IDC_STAT_LINES)->setText(QStringLiteral("2"));
        dialog->accept();
        QCOMPARE(StatLines(), 0);
        QCOMPARE(LogLines(), 4);
        QCOMPARE(m_view->StatModel().LineLimit(), 2);
        Receive(3);
        QCOMPARE(StatLines(), 2);
    }

    // OK with unchanged limits leaves both lists as they were.
    void okWithUnchangedLimitsKeepsTheLists() {
        Receive(2);
        CSettingsDialog* dialog = Open();
        Control<QCheckBox>(dialog, CSettingsDialog::IDC_SHOW_ERRORS)->setChecked(true);
        dialog->accept();
        QCOMPARE(LogLines(), 2);
        QCOMPARE(StatLines(), 2);
    }

    // Log limit 0 is outside 1 to 100000: one warning appears, and the dialog stays open and
    // current. Nothing is stored, not even the TRT change made at the same time.
    void aLimitOutOfBoundsIsRefusedAndTheDialogStays() {
        Receive(2);
        CSettingsDialog* dialog = Open();
        Control<QCheckBox>(dialog, CSettingsDialog::IDC_SHOW_TRT)->setChecked(false);
        Control<QLineEdit>(dialog, CSettingsDialog::IDC_LOG_LINES)->setText(QStringLiteral("0"));
        dialog->accept();
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.text,
                 std::string("The number of lines showed in the Log window must be a whole "
                             "number from 1 to 100000."));
        QCOMPARE(m_messages->Messages()[0].message.icon, EMessageIcon::Warning);
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_view->SettingsDialog(), dialog);
        QCOMPARE(m_settings->m_bShowTRT, 1);
        QCOMPARE(m_settings->m_iMaxLogLineListCtrl, 300);
        QCOMPARE(LogLines(), 2);
        dialog->reject();
    }

    void aSecondCommandRaisesTheOpenDialog() {
        CSettingsDialog* dialog = Open();
        QCOMPARE(Open(), dialog);
        dialog->reject();
        // Polled until the view has dropped the rejected dialog.
        QTRY_VERIFY(!m_view->SettingsDialog());
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
