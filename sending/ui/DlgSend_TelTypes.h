#pragma once

#include "sending/SendLoop.h"
#include "sending/TrtFreeFrame.h"
#include "sending/ui/LoopSender.h"
#include "sending/ui/ReceivingDlg.h"

#include <array>

class CHexEntryField;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// "Send telegram" (dialog 536, menu command 607, "TRT free"): an editor for a radio
// telegram to transmit of type RPS, 1BS, 4BS, CREC or 6DT, with a live preview of the
// serial frame (exactly the frame sent), single sending and loop sending (timer 1234).
// Controls carry the object names "ctl<id>".
class CDlgSend_TelTypes : public CReceivingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 536;
    static constexpr UINT kLoopTimer = 1234;

    CDlgSend_TelTypes(ModulCom& link, CMessageService& messages, QWidget* parent = nullptr);

    // "&Send": the telegram of the preview, once.
    void SendTelegram();
    QString PreviewText() const;

protected:
    void OnOpening() override;
    void OnClosing() override;
    void OnBaseIdReported(DWORD baseId) override;
    void OnTimer(UINT id) override;

private:
    void OnTypeChanged();
    void OnFieldEdited(int field);
    void ClearEditBoxes();
    void ShowFields();
    void RefreshPreview();
    std::optional<CLoopSender::SStart> LoopStart();
    void SetLoopFieldsEnabled(bool enabled);

    sending::CTrtFreeFrame m_frame;
    QComboBox* m_type;
    std::array<CHexEntryField*, sending::CTrtFreeFrame::kFieldCount> m_fields{};
    std::array<QLabel*, sending::CTrtFreeFrame::kFieldCount - 1> m_labels{};
    QLabel* m_preview;
    CHexEntryField* m_period;
    CHexEntryField* m_number;
    QCheckBox* m_loopBox;
    QPushButton* m_send;
    QPushButton* m_clear;
    QPushButton* m_cancel;
    CHexEntryField* m_idRange;
    QPushButton* m_loadIdRange;
    CLoopSender m_loopSender{*this, kLoopTimer};
    bool m_showing = false;
};
