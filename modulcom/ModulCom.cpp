#include "modulcom/ModulCom.h"

#include "monitor/LogFile.h"
#include "monitor/WindowMessages.h"

#include <algorithm>

using TelegramStructure::BasicTelegram;

ModulCom* ModulCom::pPointer = nullptr;

ModulCom::ModulCom() = default;

ModulCom::~ModulCom() {
    if (pPointer == this)
        pPointer = nullptr;
}

ModulCom& ModulCom::ref(ModulCom* instance) {
    if (instance)
        pPointer = instance;
    else if (!pPointer)
        pPointer = new ModulCom;
    return *pPointer;
}

void ModulCom::DeleteInstance() {
    delete pPointer;
}

void ModulCom::AddReceivingDlg(CReceivingWindow* dialog) {
    m_receivingDlgs.push_back(dialog);
}

void ModulCom::RemoveReceivingDlg(CReceivingWindow* dialog) {
    const auto it = std::find(m_receivingDlgs.begin(), m_receivingDlgs.end(), dialog);
    if (it != m_receivingDlgs.end())
        m_receivingDlgs.erase(it);
}

bool ModulCom::IsReceivingDlgActive() const {
    return !m_receivingDlgs.empty();
}

void ModulCom::PassRcvTelegramToDlg(BasicTelegram telegram) {
    UINT message = 0;
    switch (telegram.m_kind) {
    case 0:
    case 1:
    case 2:
        message = UM_TELEGRAM_RECEIVED;
        break;
    case TelegramStructure::KIND_RCT:
        message = UM_COMMAND_ANSWER;
        break;
    default:
        return;
    }
    for (CReceivingWindow* dialog : std::vector<CReceivingWindow*>(m_receivingDlgs)) {
        if (!dialog || !dialog->HasWindow())
            continue;
        auto* copy = new BasicTelegram;
        *copy = telegram;
        dialog->PostMessage(message, 0, reinterpret_cast<LPARAM>(copy));
    }
}

int ModulCom::SendTelegram(BasicTelegram* telegram, int log) {
    if (m_sendingHeld)
        return 0;
    const BOOL result = CLinkwell::SendTelegram(telegram);
    telegram->m_time = CLogFile::LocalTimeNow();
    if (telegram->m_typeName.empty())
        telegram->m_typeName = "TRANSMIT RADIO TELEGRAM";
    // The library keeps the window of the last start after receiving stopped; only a
    // running link has a monitor that shows the telegram.
    CNotifyTarget* window = nullptr;
    if (IsReceiveingThreadRunning())
        GetProcWindow(&window);
    if (window && log) {
        auto* copy = new BasicTelegram;
        *copy = *telegram;
        window->PostMessage(UM_TELEGRAM_SENT, 0, reinterpret_cast<LPARAM>(copy));
    }
    return result;
}
