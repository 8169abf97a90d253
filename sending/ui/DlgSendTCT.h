#pragma once

#include "sending/SendLoop.h"
#include "sending/TctCommandTable.h"
#include "sending/ui/LoopSender.h"
#include "sending/ui/ReceivingDlg.h"

class CHexEntryField;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Send TCT telegram" (dialog 473, menu command 606): sends one of the transceiver's module
// commands with its parameters, once or in a loop (timer 12345), and shows the module's
// answers in its fields. Controls carry the object names "ctl<id>" (ctl499 the command
// list, ctl498 the send button, ...).
class CDlgSendTCT : public CReceivingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 473;
    static constexpr UINT kLoopTimer = 12345;

    CDlgSendTCT(ModulCom& link, CMessageService& messages, QWidget* parent = nullptr);

    // "Se&nd TCT telegram": sends the selected command once.
    void SendCommand();

protected:
    void OnOpening() override;
    void OnClosing() override;
    void OnCommandAnswer() override;
    void OnTimer(UINT id) override;

private:
    void OnTypeChanged();
    std::optional<CLoopSender::SStart> LoopStart();
    void SetLoopFieldsEnabled(bool enabled);
    sending::STctParameters Parameters() const;

    QComboBox* m_type;
    CHexEntryField* m_baseId;
    CHexEntryField* m_modemRxId;
    QComboBox* m_sensitivity;
    QComboBox* m_serialSpeed;
    QComboBox* m_testCode;
    QLineEdit* m_swVersion;
    QLineEdit* m_modemStatus;
    CHexEntryField* m_period;
    CHexEntryField* m_number;
    QCheckBox* m_loopBox;
    QPushButton* m_send;
    QPushButton* m_close;
    CLoopSender m_loopSender{*this, kLoopTimer};
};
