#pragma once

#include "modulcom/CorvaneExport.h"
#include "modulcom/ReceivingWindow.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Linkwell.h"

#include <vector>

// The one module object of the program: the library facade extended by the list of open
// dialogs that see every received telegram and by the logged sending of telegrams. The
// monitor opens, starts and stops the link through the inherited operations; the sending
// dialogs and the plug-ins send through SendTelegram. Exported to the plug-ins.
//
// Lifetime: created by the first ref(nullptr); deleted by its owner (the main program at its
// end) through DeleteInstance or delete. Not copyable: it owns the port and its thread.
//
// Threads: the user-interface thread only. The dialog list has no lock.
class CORVANE_API ModulCom : public CLinkwell {
public:
    // The instance, or null.
    static ModulCom* pPointer;

    // With an object: that object becomes the instance (a previous one is neither destroyed
    // nor copied). With null: the instance, created first when there is none.
    static ModulCom& ref(ModulCom* instance);
    // Deletes the instance, if any; the next ref(nullptr) creates a fresh, unconnected one.
    static void DeleteInstance();

    ModulCom(const ModulCom&) = delete;
    ModulCom& operator=(const ModulCom&) = delete;
    // Clears pPointer when this is the instance; the dialogs are not owned.
    ~ModulCom() override;

    // Appends the dialog (also when it is in the list already).
    void AddReceivingDlg(CReceivingWindow* dialog);
    // Removes the first entry equal to `dialog`; nothing when it is not listed.
    void RemoveReceivingDlg(CReceivingWindow* dialog);
    bool IsReceivingDlgActive() const;
    // Posts a copy of the telegram to every registered dialog that has a window, in
    // registration order: kinds 0, 1 and 2 as UM_TELEGRAM_RECEIVED, kind 4 as
    // UM_COMMAND_ANSWER. A telegram of any other kind goes to no dialog.
    void PassRcvTelegramToDlg(TelegramStructure::BasicTelegram telegram);

    // Sends a framed telegram (built with the encapsulate operations). Afterwards its m_time
    // is the local time of sending and an empty m_typeName reads "TRANSMIT RADIO TELEGRAM".
    // With `log` non-zero while receiving runs (the library then has a notification window),
    // a copy is posted to that window as UM_TELEGRAM_SENT. Returns the library's
    // result: non-zero when the telegram was accepted, 0 otherwise (reason in GetError()).
    // Shows no message.
    int SendTelegram(TelegramStructure::BasicTelegram* telegram, int log);

    // While held (the monitor probes the ports for modules), SendTelegram sends nothing and
    // returns 0, and the sending dialogs' timers do nothing: the port open meanwhile is the
    // probe's, not the user's.
    void HoldSending(bool held) { m_sendingHeld = held; }
    bool IsSendingHeld() const { return m_sendingHeld; }

private:
    ModulCom();

    std::vector<CReceivingWindow*> m_receivingDlgs;
    bool m_sendingHeld = false;
};
