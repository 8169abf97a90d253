/*
 * Puts every change to the QLineEdit's text through CHexEntryRules. The menu actions build an
 * SHexEdit from the selection or the cursor and hand it to ApplyEdit. keyPressEvent instead lets
 * QLineEdit change the text first, turns the difference between the old and new text into one
 * SHexEdit, and then keeps, redoes or undoes the change depending on what Apply returns. Value,
 * SetValue and Convert translate between the text and the rules' parse, format and convert
 * helpers, using the base and maximum length fixed in the constructor.
 */
#include "plugins/kit/HexEntryField.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

using sending::CHexEntryRules;
using sending::ENumberBase;
using sending::SHexEdit;

namespace {

// Qt positions and lengths are signed, and a negative one becomes 0 rather than wrapping to a huge
// size_t; a negative maximum length therefore reaches Apply as 0, meaning no limit.
size_t ToSize(qsizetype n) {
    return n < 0 ? 0 : static_cast<size_t>(n);
}

} // namespace

CHexEntryField::CHexEntryField(ENumberBase base, int maxLength, QWidget* parent)
    : QLineEdit(parent), m_base(base), m_maxLength(maxLength) {}

DWORD CHexEntryField::Value() const {
    return CHexEntryRules::Value(text().toStdString(), m_base);
}

void CHexEntryField::SetValue(DWORD value) {
    setText(QString::fromStdString(CHexEntryRules::Format(value, m_base)));
}

bool CHexEntryField::CanConvert() const {
    return CHexEntryRules::CanConvert(text().toStdString());
}

void CHexEntryField::Convert() {
    if (const auto converted = CHexEntryRules::Convert(text().toStdString(), m_base))
        setText(QString::fromStdString(*converted));
}

// With a selection, the edit spans it: selecting "BC" in "ABCD" gives start 1 and end 3. Without
// one, start equals end at the cursor, so the edit is a pure insertion, or nothing when `inserted`
// is empty.
SHexEdit CHexEntryField::SelectionEdit(std::string inserted) const {
    SHexEdit edit;
    if (hasSelectedText()) {
        edit.start = ToSize(selectionStart());
        edit.end = edit.start + ToSize(selectedText().size());
    } else {
        edit.start = edit.end = ToSize(cursorPosition());
    }
    edit.inserted = std::move(inserted);
    return edit;
}

// A read-only field refuses every edit. Apply either refuses or keeps every inserted character
// (only upper-casing a-f), so the length is unchanged and start + inserted.size() is the place
// right after the new text.
bool CHexEntryField::ApplyEdit(const SHexEdit& edit) {
    if (isReadOnly())
        return false;
    const auto result = CHexEntryRules::Apply(text().toStdString(), edit, ToSize(m_maxLength));
    if (!result)
        return false;
    const QString newText = QString::fromStdString(*result);
    // QLineEdit::setText clears the undo history, so it is only called when the text really
    // differs.
    if (newText != text())
        setText(newText);
    setCursorPosition(static_cast<int>(edit.start + edit.inserted.size()));
    return true;
}

// The selected text is saved before the edit removes it and reaches the clipboard only if the
// rules accepted the removal; cutting a selection that starts with the "0" of "0x" is refused, so
// nothing is copied then.
void CHexEntryField::CutChecked() {
    if (!hasSelectedText() || isReadOnly())
        return;
    const QString selected = selectedText();
    if (ApplyEdit(SelectionEdit({})))
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(selected);
}

// Without a selection nothing is deleted, and a refused deletion leaves the text as it was;
// read-only fields are refused inside ApplyEdit.
void CHexEntryField::DeleteChecked() {
    if (hasSelectedText())
        ApplyEdit(SelectionEdit({}));
}

// Pasted text replaces the selection or goes in at the cursor; a paste holding any character the
// rules reject, such as a space or "g", is refused as a whole rather than filtered.
void CHexEntryField::PasteChecked() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    const QString pasted = clipboard->text();
    if (!pasted.isEmpty())
        ApplyEdit(SelectionEdit(pasted.toStdString()));
}

// Paste and Cut are caught before QLineEdit sees them, so that they run through the checked
// versions.
void CHexEntryField::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked();
        return event->accept();
    }
    if (event->matches(QKeySequence::Cut)) {
        CutChecked();
        return event->accept();
    }
    // Every other key that changes the text (typing, Backspace, Delete, the word and line
    // deletions, undo) is let through and then checked: the change it made is taken as one
    // edit and put through the rules, or taken back. Letters a-f are typed as A-F, so that an
    // accepted key keeps the field's undo history.
    const QString typed = event->text();
    QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(),
                    event->isAutoRepeat(), static_cast<quint16>(event->count()));
    // Only a single typed a-f is swapped for the upper-case event; every other key reaches
    // QLineEdit unchanged.
    const bool lowerHexLetter = typed.size() == 1 && typed[0] >= u'a' && typed[0] <= u'f';
    const QString before = text();
    const int cursorBefore = cursorPosition();
    QLineEdit::keyPressEvent(lowerHexLetter ? &upper : event);
    const QString after = text();
    // Keys that left the text unchanged, such as arrows or selection keys, need no check.
    if (after == before)
        return;
    const std::string oldText = before.toStdString();
    const std::string newText = after.toStdString();
    // The common prefix and suffix of the old and new text bound the single changed span, and the
    // suffix loop stops at the prefix so the two never overlap. For example, "1234" becoming
    // "1294" gives prefix 2 and suffix 1, so the edit replaces [2,3) "3" with "9".
    size_t prefix = 0;
    while (prefix < oldText.size() && prefix < newText.size() && oldText[prefix] == newText[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < oldText.size() - prefix && suffix < newText.size() - prefix &&
           oldText[oldText.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
        ++suffix;
    SHexEdit edit;
    edit.start = prefix;
    edit.end = oldText.size() - suffix;
    edit.inserted = newText.substr(prefix, newText.size() - suffix - prefix);
    const auto result = CHexEntryRules::Apply(oldText, edit, ToSize(m_maxLength));
    // When the rules give exactly what QLineEdit produced, the key stands as QLineEdit applied it,
    // together with its undo step.
    if (result && *result == newText)
        return;
    // Otherwise the old text and cursor come back. If the rules accepted the change in a different
    // form, that form is then set through ApplyEdit; a refused change is simply dropped.
    setText(before);
    setCursorPosition(cursorBefore);
    if (result)
        ApplyEdit(edit);
}

// Each enabled state is read while the menu is built, so the menu matches the field as it is when
// opened. Convert depends only on CanConvert, so it also works on a read-only field.
QMenu* CHexEntryField::CreateMenu() {
    auto* menu = new QMenu(this);
    const bool editable = !isReadOnly();
    QAction* undoAction = menu->addAction(tr("&Undo"), this, &QLineEdit::undo);
    undoAction->setEnabled(editable && isUndoAvailable());
    menu->addSeparator();
    menu->addAction(tr("&Copy"), this, &QLineEdit::copy)->setEnabled(hasSelectedText());
    menu->addAction(tr("Cu&t"), this, &CHexEntryField::CutChecked)
        ->setEnabled(editable && hasSelectedText());
    menu->addAction(tr("&Delete"), this, &CHexEntryField::DeleteChecked)
        ->setEnabled(editable && hasSelectedText());
    const QClipboard* clipboard = QGuiApplication::clipboard();
    menu->addAction(tr("&Paste"), this, &CHexEntryField::PasteChecked)
        ->setEnabled(editable && clipboard && !clipboard->text().isEmpty());
    menu->addSeparator();
    menu->addAction(tr("Select &All"), this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    menu->addSeparator();
    menu->addAction(tr("Con&vert"), this, &CHexEntryField::Convert)->setEnabled(CanConvert());
    return menu;
}

void CHexEntryField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateMenu();
    // popup returns at once, so WA_DeleteOnClose frees the menu when it closes instead of leaving
    // it with the field until the field is deleted.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
