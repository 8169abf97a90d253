// The profile viewer window over its logic: the controls each mode shows and enables, the
// panel's gauge, and closing that only hides.

#include "plugins/profileviewer/ui/ProfileViewDlg.h"
#include "plugins/profileviewer/ui/ProfilePanel.h"

#include "plugins/kit/PluginTelegramEvent.h"

#include "modulesim/FrameBuilder.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

constexpr DWORD SENSOR = 0x0180A1B2;

// Builds an ORG 0x07 radio frame and takes the length from the low five bits of its header byte.
TelegramStructure::BasicTelegram Telegram(DWORD data, DWORD id) {
    const std::vector<BYTE> frame = modulesim::buildRadioFrame({0x07, data, id, 0});
    TelegramStructure::BasicTelegram telegram;
    std::copy(frame.begin(), frame.end(), telegram.m_serialTelegram);
    telegram.m_length = static_cast<BYTE>(frame[2] & 0x1F);
    return telegram;
}

// Compares exactly with RGB (0, 0, 196), with no tolerance.
bool IsValueBlue(QRgb pixel) {
    return qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 196;
}

} // namespace

class ProfileViewDlgTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_cwd;
    std::filesystem::path m_previous;
    std::unique_ptr<CProfileViewDlg> m_dlg;

    // Finds a control by an object name equal to its numeric id.
    template <typename T> T* Control(int id) const {
        return m_dlg->findChild<T*>(QString::number(id));
    }

private slots:
    void init() {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_cwd.path().toStdString());
        m_dlg = std::make_unique<CProfileViewDlg>([] { return true; }, SHIPPED_PROFILE_FOLDER);
        m_dlg->show();
    }
    void cleanup() {
        m_dlg.reset();
        std::filesystem::current_path(m_previous);
    }

    void eachModeShowsAndEnablesItsOwnControls() {
        // Teach-in at start.
        QVERIFY(Control<QRadioButton>(1013)->isChecked());
        QVERIFY(Control<QPushButton>(1005)->isEnabled());
        QVERIFY(!Control<QLineEdit>(6009)->isEnabled());
        QVERIFY(!Control<QPushButton>(1010)->isEnabled());
        QCOMPARE(Control<QLineEdit>(6009)->text(), QStringLiteral("N/A"));
        for (int id : {1014, 1015, 1016}) {
            QVERIFY(Control<QLineEdit>(id)->isVisible());
            QVERIFY(!Control<QLineEdit>(id)->isEnabled());
            // Each line edit 1014 to 1016 pairs with the combo box whose id is 7 lower. Teach-in
            // mode shows the edits and hides the combos, and manual mode does the reverse.
            QVERIFY(!Control<QComboBox>(id - 7)->isVisible());
        }
        QCOMPARE(Control<QLineEdit>(6005)->text(), QStringLiteral("profiles.xml"));

        // Manual mode disables the teach-in button and enables the chip ID field and the button
        // that sets the profile.
        Control<QRadioButton>(1012)->click();
        QVERIFY(!Control<QPushButton>(1005)->isEnabled());
        QVERIFY(Control<QLineEdit>(6009)->isEnabled());
        QVERIFY(Control<QPushButton>(1010)->isEnabled());
        for (int id : {1007, 1008, 1009}) {
            QVERIFY(Control<QComboBox>(id)->isVisible());
            QVERIFY(!Control<QLineEdit>(id + 7)->isVisible());
        }
        QCOMPARE(Control<QComboBox>(1007)->currentText(), QStringLiteral("[0x05] RPS Telegram"));
        QCOMPARE(Control<QComboBox>(1007)->count(), 3);
    }

    // Screen readers and desktop automation toggle the two-state controls through their
    // accessible toggle action, which changes the state without a click.
    void togglingThroughTheAccessibilityInterfaceActsLikeAClick() {
        // Fails when the control offers no accessible action interface or has no toggle action.
        const auto toggle = [](QWidget* control) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QAccessibleActionInterface* actions =
                accessible != nullptr ? accessible->actionInterface() : nullptr;
            QVERIFY(actions != nullptr);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            actions->doAction(QAccessibleActionInterface::toggleAction());
        };
        auto* teachIn = Control<QPushButton>(1005);
        // Toggling the checkable button has to arm the viewer, check the button and change its
        // text, exactly as a click does, and toggling again undoes all three.
        toggle(teachIn);
        QVERIFY(m_dlg->Viewer().TeachInArmed());
        QVERIFY(teachIn->isChecked());
        QCOMPARE(teachIn->text(), QStringLiteral("Stop Teach-In"));
        toggle(teachIn);
        QVERIFY(!m_dlg->Viewer().TeachInArmed());
        QVERIFY(!teachIn->isChecked());
        QCOMPARE(teachIn->text(), QStringLiteral("Start Teach-In"));

        toggle(Control<QRadioButton>(1012));
        QVERIFY(!m_dlg->Viewer().TeachInMode());
        QVERIFY(Control<QLineEdit>(6009)->isEnabled());
        QVERIFY(!Control<QPushButton>(1005)->isEnabled());
        // Toggling the teach-in radio button also unchecks the manual one.
        toggle(Control<QRadioButton>(1013));
        QVERIFY(m_dlg->Viewer().TeachInMode());
        QVERIFY(Control<QPushButton>(1005)->isEnabled());
        QVERIFY(!Control<QRadioButton>(1012)->isChecked());
    }

    void manualProfileDrawsTheGaugeOfTheFollowedSender() {
        Control<QRadioButton>(1012)->click();
        QTest::keyClicks(Control<QLineEdit>(6009), "0x180A1B2");
        auto* orgs = Control<QComboBox>(1007);
        orgs->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to reach the dialog's handler.
        emit orgs->activated(2);
        auto* types = Control<QComboBox>(1009);
        QCOMPARE(types->itemText(4), QStringLiteral("[0x05] Range 0 to +40 °C"));
        types->setCurrentIndex(4);
        emit types->activated(4);
        Control<QPushButton>(1010)->click();
        QVERIFY(m_dlg->Viewer().Document().HasProfile());

        // 40 degrees, then 0 degrees; one of another sender in between.
        for (const auto& [data, id] :
             {std::pair{0x00000008U, SENSOR}, {0x00008008U, 0x1234U}, {0x0000FF08U, SENSOR}}) {
            // DB1 0x00 gives 40 degrees and 0xFF gives 0. The telegram from 0x1234 is not counted,
            // which leaves 2.
            QVERIFY(CPluginTelegramEvent::Post(m_dlg.get(), Telegram(data, id)));
        }
        // Posted events are handled only when the event loop runs, so this delivers all three
        // before the counts are read.
        QCoreApplication::processEvents();
        QCOMPARE(m_dlg->Viewer().DataTelegramCount(), 2);
        const QString text = m_dlg->Panel().accessibleDescription();
        QVERIFY2(text.contains(QStringLiteral("Temperature: Value = 0.00 °C")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Data telegrams: 2")), qPrintable(text));

        // One gauge: x = 60, y = 55, w = W - 70, h = 200; the line runs from the top of the
        // scale (40 degrees) to its bottom (0 degrees).
        const QImage image = m_dlg->Panel().Compose();
        QCOMPARE(image.size(), m_dlg->Panel().size());
        const int w = image.width() - 70;
        // The line starts at the gauge's top left corner and reaches the bottom, 55 + 200 = 255,
        // within a hundredth of the width. The middle of the gauge stays clear.
        QVERIFY(IsValueBlue(image.pixel(60, 55)));
        QVERIFY(IsValueBlue(image.pixel(60 + w / 100, 255)));
        QVERIFY(!IsValueBlue(image.pixel(60 + w / 2, 150)));
    }

    // The counters' labels and values never overlap, whatever the face's widths, and stay
    // inside the panel; with narrow texts they sit at their usual places.
    void counterColumnsKeepLabelsClearOfValues_data() {
        QTest::addColumn<int>("widestLabel");
        QTest::addColumn<int>("widestValue");
        QTest::addColumn<int>("labelX");
        QTest::addColumn<int>("valueX");
        QTest::newRow("narrow face: usual places") << 100 << 60 << 730 << 850;
        QTest::newRow("wide labels: values move right") << 130 << 50 << 730 << 866;
        QTest::newRow("wide labels and values: both move left") << 130 << 80 << 709 << 845;
        QTest::newRow("wider than the panel: left margin") << 900 << 100 << 5 << 911;
    }

    void counterColumnsKeepLabelsClearOfValues() {
        QFETCH(int, widestLabel);
        QFETCH(int, widestValue);
        QFETCH(int, labelX);
        QFETCH(int, valueX);
        // Width 930 and gap 6. In the third row the value column ends at 845 + 80 = 925, and the
        // labels sit 130 + 6 to its left at 709. In the last row the labels start at 5 and the
        // values follow at 5 + 900 + 6 = 911.
        const auto columns = CProfilePanel::CounterColumns(930, widestLabel, widestValue, 6);
        QCOMPARE(columns.labelX, labelX);
        QCOMPARE(columns.valueX, valueX);
        QVERIFY(columns.valueX >= columns.labelX + widestLabel + 6);
    }

    void enterKeepsTheWindowAndClosingOnlyHidesIt() {
        // The window has to stay open after Return on the dialog and Enter in the file name field.
        QTest::keyClick(m_dlg.get(), Qt::Key_Return);
        QTest::keyClick(Control<QLineEdit>(6005), Qt::Key_Enter);
        QVERIFY(m_dlg->isVisible());
        m_dlg->close();
        QVERIFY(!m_dlg->isVisible());
        m_dlg->show();
        // The same hidden dialog is shown again, so its file name field keeps its text.
        QCOMPARE(Control<QLineEdit>(6005)->text(), QStringLiteral("profiles.xml"));
    }
};

QTEST_MAIN(ProfileViewDlgTest)
#include "ProfileViewDlgTest.moc"
