// The hex entry field as the user works it: typing, deleting, pasting and its context menu.

#include "plugins/kit/HexEntryField.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <memory>

using sending::ENumberBase;

namespace {

// Returns the first action whose text, including its '&' mnemonic, equals text, or nullptr if none
// does.
QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class HexEntryFieldTest : public QObject {
    Q_OBJECT

private slots:
    void typingIsFiltered() {
        CHexEntryField field(ENumberBase::Hexadecimal, 8);
        field.show();
        // g, '-', z and the blank are refused, f is raised to F, and x is taken only after the
        // leading 0, leaving "0x1F2".
        QTest::keyClicks(&field, "0x1fg-z 2");
        QCOMPARE(field.text(), QStringLiteral("0x1F2"));
        QCOMPARE(field.Value(), 0x1F2u);
        // A second x is refused once the prefix exists.
        QTest::keyClicks(&field, "x");
        QCOMPARE(field.text(), QStringLiteral("0x1F2"));
    }

    void theZeroOfThePrefixCannotBeRemoved() {
        CHexEntryField field(ENumberBase::Hexadecimal, 8);
        field.show();
        field.setText(QStringLiteral("0x12"));
        // Backspace after the '0', Delete before it and cutting the whole selection would each
        // remove the prefix's 0, so each leaves the text unchanged.
        field.setCursorPosition(1);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("0x12"));
        field.setCursorPosition(0);
        QTest::keyClick(&field, Qt::Key_Delete);
        QCOMPARE(field.text(), QStringLiteral("0x12"));
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier); // cut
        QCOMPARE(field.text(), QStringLiteral("0x12"));
        // The digits after the prefix go as usual.
        field.setCursorPosition(4);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("0x1"));
    }

    void theMaximumLengthHoldsForTyping() {
        CHexEntryField field(ENumberBase::Decimal, 4);
        field.show();
        // At length 4, the fifth and sixth keys are refused.
        QTest::keyClicks(&field, "123456");
        QCOMPARE(field.text(), QStringLiteral("1234"));
        // A longer text set by the program is shown whole.
        field.SetValue(4294967295u);
        QCOMPARE(field.text(), QStringLiteral("4294967295"));
    }

    void pastingTakesOnlyDigits() {
        CHexEntryField field(ENumberBase::Hexadecimal, 8);
        field.show();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("12 34"));
        // A clipboard text with a blank is refused whole, not pasted in part, so the field stays
        // empty.
        field.PasteChecked();
        QCOMPARE(field.text(), QString());
        clipboard->setText(QStringLiteral("ab12"));
        // Ctrl+V with hex letters pastes them raised to upper case.
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("AB12"));
    }

    void contextMenuOffersConvert() {
        CHexEntryField field(ENumberBase::Hexadecimal, 8);
        // The test owns the returned menu and replaces it after each change of text, because
        // enabling Convert is decided when the menu is built.
        std::unique_ptr<QMenu> menu(field.CreateMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        // Texts keep their '&' mnemonics; separators are left out of the comparison.
        QCOMPARE(texts, (QStringList{"&Undo", "&Copy", "Cu&t", "&Delete", "&Paste", "Select &All",
                                     "Con&vert"}));
        QVERIFY(!MenuAction(menu.get(), QStringLiteral("Con&vert"))->isEnabled());

        field.setText(QStringLiteral("0x"));
        menu.reset(field.CreateMenu());
        QVERIFY(!MenuAction(menu.get(), QStringLiteral("Con&vert"))->isEnabled());

        field.setText(QStringLiteral("ff"));
        menu.reset(field.CreateMenu());
        QAction* convert = MenuAction(menu.get(), QStringLiteral("Con&vert"));
        QVERIFY(convert->isEnabled());
        // Convert rewrites hex "ff" as decimal "255" while Base() stays Hexadecimal; in the other
        // direction, decimal 1000 becomes "0x3E8".
        convert->trigger();
        QCOMPARE(field.text(), QStringLiteral("255"));
        QVERIFY(field.Base() == ENumberBase::Hexadecimal);

        CHexEntryField decimal(ENumberBase::Decimal, 8);
        decimal.SetValue(1000);
        decimal.Convert();
        QCOMPARE(decimal.text(), QStringLiteral("0x3E8"));
    }
};

QTEST_MAIN(HexEntryFieldTest)

#include "HexEntryFieldTest.moc"
