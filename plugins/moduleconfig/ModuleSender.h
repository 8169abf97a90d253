#pragma once

#include "linkwell/BasicTelegram.h"

// Where the configuration window hands its command telegrams: in the plug-in the program's
// module object, in tests a fake. Thread affinity: the user-interface thread.
class CModuleSender {
public:
    virtual ~CModuleSender() = default;
    // Sends the framed telegram and shows it in the log window when `log` is non-zero.
    // Non-zero when the serial link took it, 0 otherwise. The caller keeps the telegram.
    virtual int SendTelegram(TelegramStructure::BasicTelegram* telegram, int log) = 0;
};
