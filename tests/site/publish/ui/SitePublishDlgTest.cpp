// The "Site publishing" dialog: which fields take input, a refused value explained with the
// dialog left open, accepted values in the settings.
#include "site/publish/ui/SitePublishDlg.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "site/publish/SitePublishSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test builds its own dialog over m_settings and m_messages. The dialog reports refusals
// through m_messages, which records them so the test can count and read them.
class SitePublishDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    CScriptedMessageService m_messages;

private slots:
    // Qt Test runs init before every test, so each test starts with a new temporary folder and an
    // empty store; replacing m_dir deletes the previous folder.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>(
            (m_dir->path() + QStringLiteral("/Corvane.ini")).toStdString(),
            m_dir->path().toStdString());
    }

    void theFieldsFollowTheSwitchAndTheCaFileTheTlsAddress() {
        CSitePublishDlg dialog(*m_settings, m_messages);
        QVERIFY(!dialog.EnabledBox()->isChecked());
        QVERIFY(!dialog.AddressEdit()->isEnabled());
        QVERIFY(!dialog.CaFileEdit()->isEnabled());
        // The queue limit starts at 10000 while the store is empty.
        QCOMPARE(dialog.QueueLimitEdit()->text(), QStringLiteral("10000"));
        QVERIFY(!dialog.ReceiverEdit()->placeholderText().isEmpty()); // the host name

        dialog.EnabledBox()->setChecked(true);
        QVERIFY(dialog.AddressEdit()->isEnabled());
        QVERIFY(dialog.CredentialsEdit()->isEnabled());
        QVERIFY(!dialog.CaFileEdit()->isEnabled());
        dialog.AddressEdit()->setText(QStringLiteral("mqtts://broker/plant"));
        QVERIFY(dialog.CaFileEdit()->isEnabled());
    }

    void aRefusedValueIsExplainedAndTheDialogStaysOpen() {
        CSitePublishDlg dialog(*m_settings, m_messages);
        // The dialog is shown first, so that isVisible afterwards tells whether accept closed it.
        dialog.show();
        dialog.EnabledBox()->setChecked(true);
        dialog.AddressEdit()->setText(QStringLiteral("broker:1883/plant"));
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_messages.Messages().size(), std::size_t{1});
        QCOMPARE(m_messages.Messages()[0].message.caption, std::string("Site publishing"));
        QVERIFY(m_messages.Messages()[0].message.text.find("mqtt:// or mqtts://") !=
                std::string::npos);
        // The refusal writes nothing: the store still reads as disabled.
        QVERIFY(!site::SSitePublishSettings::FromStore(*m_settings).enabled);

        dialog.AddressEdit()->setText(QStringLiteral("mqtt://broker:1883/plant"));
        dialog.ReceiverEdit()->setText(QStringLiteral("desk-3"));
        dialog.QueueLimitEdit()->setText(QStringLiteral("250"));
        dialog.accept();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Still one message: the valid values added none, and the dialog closed as Accepted.
        QCOMPARE(m_messages.Messages().size(), std::size_t{1});
        const auto stored = site::SSitePublishSettings::FromStore(*m_settings);
        QVERIFY(stored.enabled);
        QCOMPARE(stored.address, std::string("mqtt://broker:1883/plant"));
        QCOMPARE(stored.receiver, std::string("desk-3"));
        QCOMPARE(stored.queueLimit, 250);
    }
};

QTEST_MAIN(SitePublishDlgTest)
#include "SitePublishDlgTest.moc"
