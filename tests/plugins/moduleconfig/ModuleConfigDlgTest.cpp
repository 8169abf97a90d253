// The configuration window with a stand-in module object: the three views of a threshold in
// step, answers shown in the fields, closing that only hides.

#include "plugins/moduleconfig/ModuleConfigDlg.h"

#include "ModuleConfigFakes.h"

#include "plugins/kit/HexEntryField.h"
#include "plugins/kit/PluginTelegramEvent.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

// Each test function gets a fresh fake sender and a shown dialog from init, so the sent list is
// empty and every threshold is 0 at the start.
class ModuleConfigDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CFakeModuleSender> m_sender;
    std::unique_ptr<CModuleConfigDlg> m_dlg;

    // Aborts the whole run with the missing name, so a renamed control fails at once rather than
    // through a null pointer.
    template <class T> T* Child(const QString& name) const {
        T* child = m_dlg->findChild<T*>(name);
        if (!child)
            qFatal("no child %s", qPrintable(name));
        return child;
    }
    // The thresholds are indexed 0 to 2, and each has a slider, a hex field and a decimal field
    // named with that index.
    QSlider* Slider(int n) const {
        return Child<QSlider>(QStringLiteral("thresholdSlider%1").arg(n));
    }
    CHexEntryField* Hex(int n) const {
        return Child<CHexEntryField>(QStringLiteral("thresholdHex%1").arg(n));
    }
    QLineEdit* Decimal(int n) const {
        return Child<QLineEdit>(QStringLiteral("thresholdDecimal%1").arg(n));
    }
    // Posts the answer the way the receiving thread would, then delivers the dialog's posted
    // events at once, so the fields already show it when this returns.
    void Deliver(const TelegramStructure::BasicTelegram& telegram) {
        QVERIFY(CPluginTelegramEvent::Post(m_dlg.get(), telegram));
        QCoreApplication::sendPostedEvents(m_dlg.get());
    }

private slots:
    void init() {
        m_sender = std::make_unique<CFakeModuleSender>();
        m_dlg = std::make_unique<CModuleConfigDlg>(*m_sender);
        m_dlg->show();
        // Waiting for the window to be exposed keeps the focus and key tests off a window that is
        // not yet mapped.
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }
    void cleanup() {
        // The dialog was built around a reference to the sender, so the dialog goes first.
        m_dlg.reset();
        m_sender.reset();
    }

    void startsAsTheModuleWindow() {
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Plugin SNV72"));
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(Slider(n)->minimum(), 0);
            QCOMPARE(Slider(n)->maximum(), 255);
            QCOMPARE(Slider(n)->tickInterval(), 10);
            QCOMPARE(Hex(n)->MaxLength(), 2);
            QCOMPARE(Hex(n)->text(), QStringLiteral("0"));
            QCOMPARE(Decimal(n)->text(), QStringLiteral("0"));
        }
        QVERIFY(Child<CHexEntryField>(QStringLiteral("chipId"))->isReadOnly());
        QCOMPARE(Child<CHexEntryField>(QStringLiteral("manufacturerCode"))->MaxLength(), 6);
        for (const char* name :
             {"readButton", "writeManufacturerCodeButton", "writeThresholdsButton", "closeButton"})
            QVERIFY(Child<QPushButton>(QString::fromLatin1(name))->isEnabled());
    }

    void hexFieldMovesItsSliderWhenItLosesTheFocus() {
        // Focus only moves inside an active window, so the test waits for activation before
        // setting focus.
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        Hex(1)->setFocus();
        QTRY_VERIFY(Hex(1)->hasFocus());
        Hex(1)->selectAll();
        // The field shows the typed lowercase digits in uppercase.
        QTest::keyClicks(Hex(1), QStringLiteral("ff"));
        QCOMPARE(Hex(1)->text(), QStringLiteral("FF"));
        QCOMPARE(Slider(1)->value(), 0); // not before the field is left
        // Leaving the field commits "FF": slider 1 becomes 255 and its decimal field shows "255",
        // while thresholds 0 and 2 stay at 0.
        Hex(2)->setFocus();
        QTRY_VERIFY(!Hex(1)->hasFocus());
        QCOMPARE(Slider(1)->value(), 255);
        QCOMPARE(Decimal(1)->text(), QStringLiteral("255"));
        QCOMPARE(Slider(0)->value(), 0);
        QCOMPARE(Slider(2)->value(), 0);
    }

    void sliderMovesTheFieldsAndWriteSendsWhatTheyShow() {
        // Setting a slider updates its two text views at once, e.g. 0x30 shows as "30" and "48".
        Slider(0)->setValue(0x10);
        Slider(1)->setValue(0x20);
        Slider(2)->setValue(0x30);
        QCOMPARE(Hex(2)->text(), QStringLiteral("30"));
        QCOMPARE(Decimal(2)->text(), QStringLiteral("48"));
        // The write goes out under code 0x02 with the third threshold first (0x30, 0x20, 0x10),
        // followed by six zero bytes.
        Child<QPushButton>(QStringLiteral("writeThresholdsButton"))->click();
        QCOMPARE(m_sender->sent.size(), size_t{1});
        QCOMPARE(m_sender->sent[0].code, BYTE{0x02});
        QCOMPARE(m_sender->sent[0].bytes, (std::vector<BYTE>{0x30, 0x20, 0x10, 0, 0, 0, 0, 0, 0}));
    }

    void manufacturerCodeFieldIsWhatIsWritten() {
        // "7FF" is sent high byte first as 00 07 FF in the first three bytes after code 0x01.
        Child<CHexEntryField>(QStringLiteral("manufacturerCode"))->setText(QStringLiteral("7FF"));
        Child<QPushButton>(QStringLiteral("writeManufacturerCodeButton"))->click();
        QCOMPARE(m_sender->sent.size(), size_t{1});
        QCOMPARE(m_sender->sent[0].code, BYTE{0x01});
        QCOMPARE(
            std::vector<BYTE>(m_sender->sent[0].bytes.begin(), m_sender->sent[0].bytes.begin() + 3),
            (std::vector<BYTE>{0x00, 0x07, 0xFF}));
    }

    void answersFillTheFields() {
        // Each answer fills only its own fields: version bytes 2, 0, 0x0A, 1 read "2.0.A.1", and
        // threshold byte 0xC8 lands in slider 2 as 200 and as hex "c8".
        Deliver(AnswerTelegram(0x8C, {2, 0, 0x0A, 1}));
        Deliver(AnswerTelegram(0x00, {0x00, 0x07, 0xFF, 0}, {0x01, 0x02, 0x03, 0x04}));
        Deliver(AnswerTelegram(0x01, {0xC8, 0x64, 0x05, 0}));
        QCOMPARE(Child<QLineEdit>(QStringLiteral("firmwareVersion"))->text(),
                 QStringLiteral("2.0.A.1"));
        QCOMPARE(Child<CHexEntryField>(QStringLiteral("chipId"))->text(),
                 QStringLiteral("1020304"));
        QCOMPARE(Child<CHexEntryField>(QStringLiteral("manufacturerCode"))->text(),
                 QStringLiteral("7ff"));
        QCOMPARE(Slider(0)->value(), 5);
        QCOMPARE(Slider(1)->value(), 100);
        QCOMPARE(Slider(2)->value(), 200);
        QCOMPARE(Hex(2)->text(), QStringLiteral("c8"));
        QCOMPARE(Decimal(2)->text(), QStringLiteral("200"));
    }

    void closingOnlyHides() {
        // The value 7 is checked after each way of closing, which shows that the same window
        // object is shown again each time.
        Slider(0)->setValue(7);
        Child<QPushButton>(QStringLiteral("closeButton"))->click();
        QVERIFY(!m_dlg->isVisible());
        m_dlg->show();
        QCOMPARE(Slider(0)->value(), 7);
        m_dlg->close(); // the close box
        QVERIFY(!m_dlg->isVisible());
        // Escape and Return also only hide the window.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            m_dlg->show();
            QTest::keyClick(m_dlg.get(), key);
            QVERIFY(!m_dlg->isVisible());
        }
        QCOMPARE(Decimal(0)->text(), QStringLiteral("7"));
    }
};

QTEST_MAIN(ModuleConfigDlgTest)
#include "ModuleConfigDlgTest.moc"
