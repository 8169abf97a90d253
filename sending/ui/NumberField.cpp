/*
 * A QLineEdit that accepts only decimal digits and converts its text to and from a DWORD through
 * the shared entry rules in decimal base.
 */
#include "sending/ui/NumberField.h"

#include "plugins/kit/HexEntryRules.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

CNumberField::CNumberField(QWidget* parent) : QLineEdit(parent) {
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

DWORD CNumberField::Value() const {
    return sending::CHexEntryRules::Value(text().toStdString(), sending::ENumberBase::Decimal);
}

void CNumberField::SetValue(DWORD value) {
    setText(QString::number(value));
}
