/*
 * Each helper creates a control with the dialog as its Qt parent, names it "ctl<id>" and places it
 * at the current grid row. It then advances m_row, so the controls appear top to bottom in call
 * order. Labelled puts a label and a control side by side, while Stacked, Row and CheckRow span
 * both columns. The typed factories all place their control through Labelled or Row.
 */
#include "sending/ui/DialogLayout.h"

#include "plugins/kit/HexEntryField.h"
#include "sending/ui/NumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDialogLayout::CDialogLayout(QWidget* dialog, QGridLayout* grid) : m_dialog(dialog), m_grid(grid) {}

void CDialogLayout::Labelled(int id, const QString& label, QWidget* widget) {
    auto* text = new QLabel(label, m_dialog);
    text->setObjectName(QStringLiteral("label%1").arg(id));
    // The buddy lets a "&" mnemonic in the label move the focus to the widget.
    text->setBuddy(widget);
    widget->setObjectName(Name(id));
    m_grid->addWidget(text, m_row, 0);
    m_grid->addWidget(widget, m_row, 1);
    ++m_row;
}

void CDialogLayout::Stacked(int id, const QString& label, QWidget* widget) {
    auto* text = new QLabel(label, m_dialog);
    text->setObjectName(QStringLiteral("label%1").arg(id));
    text->setBuddy(widget);
    widget->setObjectName(Name(id));
    // Uses two rows, so m_row advances twice.
    m_grid->addWidget(text, m_row++, 0, 1, 2);
    m_grid->addWidget(widget, m_row++, 0, 1, 2);
}

std::vector<QCheckBox*> CDialogLayout::CheckRow(const std::vector<int>& ids,
                                                const QString& caption) {
    auto* row = new QHBoxLayout;
    std::vector<QCheckBox*> boxes;
    for (int id : ids) {
        auto* box = new QCheckBox(caption, m_dialog);
        box->setObjectName(Name(id));
        row->addWidget(box);
        boxes.push_back(box);
    }
    // The stretch keeps the check boxes packed at the left of the row.
    row->addStretch();
    m_grid->addLayout(row, m_row++, 0, 1, 2);
    return boxes;
}

void CDialogLayout::Row(QWidget* widget, int id) {
    // An id of 0 keeps the widget's existing name. Caption relies on this, so caption labels get
    // no "ctl" name.
    if (id != 0)
        widget->setObjectName(Name(id));
    m_grid->addWidget(widget, m_row, 0, 1, 2);
    ++m_row;
}

CHexEntryField* CDialogLayout::Hex(int id, const QString& label, sending::ENumberBase base,
                                   int maxLength) {
    auto* field = new CHexEntryField(base, maxLength, m_dialog);
    Labelled(id, label, field);
    return field;
}

QComboBox* CDialogLayout::Combo(int id, const QString& label) {
    auto* combo = new QComboBox(m_dialog);
    Labelled(id, label, combo);
    return combo;
}

QLineEdit* CDialogLayout::ReadOnlyText(int id, const QString& label) {
    QLineEdit* edit = Text(id, label);
    edit->setReadOnly(true);
    return edit;
}

QLineEdit* CDialogLayout::Text(int id, const QString& label) {
    auto* edit = new QLineEdit(m_dialog);
    Labelled(id, label, edit);
    return edit;
}

QCheckBox* CDialogLayout::Check(int id, const QString& caption) {
    auto* box = new QCheckBox(caption, m_dialog);
    Row(box, id);
    return box;
}

QPushButton* CDialogLayout::Button(int id, const QString& caption) {
    auto* button = new QPushButton(caption, m_dialog);
    // Turning off auto-default keeps the button from becoming the default button when it has
    // focus, so Enter does not press it.
    button->setAutoDefault(false);
    Row(button, id);
    return button;
}

QLabel* CDialogLayout::Caption(const QString& text) {
    auto* label = new QLabel(text, m_dialog);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    Row(label);
    return label;
}

CNumberField* CDialogLayout::Number(int id, const QString& label, DWORD initial) {
    auto* field = new CNumberField(m_dialog);
    field->SetValue(initial);
    Labelled(id, label, field);
    return field;
}
