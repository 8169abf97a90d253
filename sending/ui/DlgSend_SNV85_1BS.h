#pragma once

#include "sending/ui/LoopSendingDlg.h"

#include "linkwell/_1BS_telegram.h"

class CHexEntryField;
class CNumberField;
class QCheckBox;
class QPushButton;

// "SNV 85 (1BS telegram)" (dialog 8, menu command 602): simulates a contact sensor, open or
// closed, optionally in teach-in; sending once or in a loop (timer 1). Controls carry the
// object names "ctl<id>".
class DlgSend_SNV85_1BS : public CLoopSendingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 8;
    static constexpr UINT kLoopTimer = 1;

    DlgSend_SNV85_1BS(ModulCom& link, CMessageService& messages, QWidget* parent = nullptr);

    // "&Send": one telegram from the controls.
    void SendTelegram();

private:
    std::optional<CLoopSender::SStart> LoopStart() override;
    void SendLoopTelegram() override { SendTelegram(); }
    void LockLoopFields(bool locked) override;

    QCheckBox* m_contact;
    QCheckBox* m_learn;
    CHexEntryField* m_repeater;
    QPushButton* m_send;
    TelegramStructure::_1BS_telegram m_telegram;
};
