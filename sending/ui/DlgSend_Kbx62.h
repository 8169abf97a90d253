#pragma once

#include "sending/PushbuttonLoop.h"
#include "sending/ui/LoopSendingDlg.h"

#include "linkwell/RPS_telegram.h"

class CHexEntryField;
class CNumberField;
class QCheckBox;
class QPushButton;

// "KBX6x (RPS telegram)" (dialog 26, menu command 600): simulates a pushbutton transmitter.
// "Push" presses and releases the buttons set in the check boxes; the loop presses and
// releases by turns on timers 5000 (waiting to press) and 5001 (waiting to release).
// Controls carry the object names "ctl<id>".
class DlgSend_Kbx62 : public CLoopSendingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 26;

    DlgSend_Kbx62(ModulCom& link, CMessageService& messages, QWidget* parent = nullptr);

    // Clicking "Push": toggles the button state and sends the press or release.
    void ClickPush();

private:
    // Sends the telegram for the state `pushed` and shows the next action on "Push".
    void SendState(bool pushed);
    bool BeginLoop() override;
    void EndLoop() override;
    void LockLoopFields(bool locked) override;
    void OnTimer(UINT id) override;

    QCheckBox* m_a0;
    QCheckBox* m_b0;
    QCheckBox* m_a1;
    QCheckBox* m_b1;
    QCheckBox* m_unassigned;
    QPushButton* m_push;
    CNumberField* m_timeBeforePush;
    CNumberField* m_timeBeforeRelease;
    TelegramStructure::RPS_telegram m_telegram;
    sending::CPushbuttonLoop m_loop;
};
