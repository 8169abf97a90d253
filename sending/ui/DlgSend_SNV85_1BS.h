#pragma once

#include "sending/SendLoop.h"
#include "sending/ui/LoopSender.h"
#include "sending/ui/ReceivingDlg.h"

#include "linkwell/_1BS_telegram.h"

class CHexEntryField;
class CNumberField;
class QCheckBox;
class QPushButton;

// "SNV 85 (1BS telegram)" (dialog 8, menu command 602): simulates a contact sensor, open or
// closed, optionally in teach-in; sending once or in a loop (timer 1). Controls carry the
// object names "ctl<id>".
class DlgSend_SNV85_1BS : public CReceivingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 8;
    static constexpr UINT kLoopTimer = 1;

    DlgSend_SNV85_1BS(ModulCom& link, CMessageService& messages, QWidget* parent = nullptr);

    // "&Send": one telegram from the controls.
    void SendTelegram();

protected:
    void OnClosing() override;
    void OnBaseIdReported(DWORD baseId) override;
    void OnTimer(UINT id) override;

private:
    std::optional<CLoopSender::SStart> LoopStart();
    void SetLoopFieldsEnabled(bool enabled);

    CHexEntryField* m_senderId;
    QCheckBox* m_contact;
    QCheckBox* m_learn;
    CHexEntryField* m_repeater;
    CNumberField* m_minutes;
    CNumberField* m_milliseconds;
    CNumberField* m_number;
    QPushButton* m_send;
    QCheckBox* m_loopBox;
    QPushButton* m_idRange;
    QPushButton* m_close;
    TelegramStructure::_1BS_telegram m_telegram;
    CLoopSender m_loopSender{*this, kLoopTimer};
};
