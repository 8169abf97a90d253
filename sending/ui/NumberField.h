#pragma once

#include "linkwell/Types.h"

#include <QLineEdit>

// A whole-number edit field of the simulation dialogs: digits only, read as an unsigned
// 32-bit number (an empty field reads 0, a larger number reads 4294967295).
// Thread affinity: the user-interface thread.
class CNumberField : public QLineEdit {
    Q_OBJECT

public:
    explicit CNumberField(QWidget* parent = nullptr);

    DWORD Value() const;
    void SetValue(DWORD value);
};
