#pragma once
// Finding and working the controls of the sending dialogs in tests.

#include "plugins/kit/HexEntryField.h"
#include "sending/ui/DialogLayout.h"
#include "sending/ui/testing/ManualDialogTimers.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sendingtest {

// The control with dialog id `id`; a missing control ends the test program with its name.
template <class T> T* Ctl(QWidget* dialog, int id) {
    T* control = dialog->findChild<T*>(CDialogLayout::Name(id));
    if (!control) {
        std::fprintf(stderr, "control %d of %s not found\n", id, qPrintable(dialog->windowTitle()));
        std::abort();
    }
    return control;
}

// Replaces the field's text by typing `text` over it, as the user does.
inline void TypeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

inline void Choose(QComboBox* combo, const QString& entry) {
    combo->setCurrentIndex(combo->findText(entry));
}

// Toggles a two-state control as screen readers and desktop automation do: through its
// accessible toggle action, which changes the state without a click.
inline bool ToggleAccessibly(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions =
        accessible != nullptr ? accessible->actionInterface() : nullptr;
    if (actions == nullptr ||
        !actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::toggleAction());
    return true;
}

// Gives `dialog` timers the test fires itself; the dialog owns them.
template <class D> CManualDialogTimers* ManualTimers(D* dialog) {
    auto* timers = new CManualDialogTimers;
    dialog->SetTimers(std::unique_ptr<CDialogTimers>(timers));
    return timers;
}

} // namespace sendingtest
