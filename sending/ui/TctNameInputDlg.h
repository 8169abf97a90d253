#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

// The small modal input box of the free command editor's "&New": caption "TCT Free", a
// question icon, the prompt "Please enter the new TCT telegram name:", an edit field and
// the buttons OK and "&Cancel".
// Thread affinity: the user-interface thread.
class CTctNameInputDlg : public QDialog {
    Q_OBJECT

public:
    CTctNameInputDlg(const QString& prefill, QWidget* parent = nullptr);

    QString Name() const;

    // Shows the box modally; the name, or nothing on "&Cancel".
    static std::optional<std::string> Ask(const std::string& prefill, QWidget* parent);

private:
    QLineEdit* m_name;
};
