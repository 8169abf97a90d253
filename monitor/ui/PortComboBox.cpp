/*
 * Emits AboutToDropDown just before the list opens, so handlers can refill it.
 */
#include "monitor/ui/PortComboBox.h"

CPortComboBox::CPortComboBox(QWidget* parent) : QComboBox(parent) {}

void CPortComboBox::showPopup() {
    emit AboutToDropDown();
    QComboBox::showPopup();
}
