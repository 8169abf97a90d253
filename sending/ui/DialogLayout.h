#pragma once

#include "plugins/kit/HexEntryRules.h"

#include "linkwell/Types.h"

#include <QString>

#include <vector>

class CHexEntryField;
class CNumberField;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Builds the controls of a sending dialog row by row on a grid: a label in the first
// column and the control in the second. Every control gets the object name "ctl<id>" of its
// dialog control id, its label "label<id>". Does not own anything; the controls belong to
// the dialog.
class CDialogLayout {
public:
    CDialogLayout(QWidget* dialog, QGridLayout* grid);

    CHexEntryField* Hex(int id, const QString& label, sending::ENumberBase base, int maxLength);
    QComboBox* Combo(int id, const QString& label);
    QLineEdit* ReadOnlyText(int id, const QString& label);
    QLineEdit* Text(int id, const QString& label);
    CNumberField* Number(int id, const QString& label, DWORD initial);
    QCheckBox* Check(int id, const QString& caption);
    QPushButton* Button(int id, const QString& caption);
    // A group caption over the following rows.
    QLabel* Caption(const QString& text);
    // Puts `widget` on a row of its own (both columns), named "ctl<id>" when id is not 0.
    void Row(QWidget* widget, int id = 0);
    // Puts a label and `widget` on the next row.
    void Labelled(int id, const QString& label, QWidget* widget);
    // Puts a label on one row and `widget` under it, across both columns.
    void Stacked(int id, const QString& label, QWidget* widget);
    // Check boxes side by side on one row, all with the same caption.
    std::vector<QCheckBox*> CheckRow(const std::vector<int>& ids, const QString& caption);

    static QString Name(int id) { return QStringLiteral("ctl%1").arg(id); }

private:
    QWidget* m_dialog;
    QGridLayout* m_grid;
    int m_row = 0;
};
