#include "shell/ModulComHandOver.h"

#include "shell/ModulCom.h"

void CModulComHandOver::PassToDialogs(const TelegramStructure::BasicTelegram& telegram) {
    m_modul.PassRcvTelegramToDlg(telegram);
}

bool CModulComHandOver::IsReceivingDlgActive() {
    return m_modul.IsReceivingDlgActive();
}
