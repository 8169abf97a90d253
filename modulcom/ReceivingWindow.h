#pragma once

#include "modulcom/CorvaneExport.h"

#include "linkwell/NotifyTarget.h"

// A dialog that wants every received telegram while it is open (the sending dialogs). It is
// registered with ModulCom::AddReceivingDlg while its window is shown and gets posted
// copies: PostMessage receives UM_TELEGRAM_RECEIVED or UM_COMMAND_ANSWER with a heap copy of
// the telegram in lParam, which the dialog owns and deletes.
//
// Threads: the user-interface thread.
class CORVANE_API CReceivingWindow : public CNotifyTarget {
public:
    ~CReceivingWindow() override;
    // True while the dialog's window exists; a registered dialog without one gets nothing.
    virtual bool HasWindow() const = 0;
};
