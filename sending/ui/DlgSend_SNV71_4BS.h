#pragma once

#include "sending/ui/LoopSendingDlg.h"

#include "linkwell/_4BS_telegram.h"

#include <array>

class CDialogLayout;
class CHexEntryField;
class CNumberField;
class QCheckBox;
class QPushButton;
class QSlider;
class QSpinBox;

// "SNV 7x (4BS telegram)" (dialog 15, menu command 601): simulates a four-channel analog
// sensor. Three channels, each a slider, a decimal field with spin buttons and a hexadecimal
// display kept in step; four module code bits; sending once or in a loop (timer 0).
// Controls carry the object names "ctl<id>" (the spin fields those of their edit fields,
// 228, 224 and 231).
class DlgSend_SNV71_4BS : public CLoopSendingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 15;
    static constexpr UINT kLoopTimer = 0;

    DlgSend_SNV71_4BS(ModulCom& link, CMessageService& messages, QWidget* parent = nullptr);

    // "&Send": one telegram from the controls.
    void SendTelegram();

private:
    struct SChannel {
        QSlider* slider = nullptr;
        QSpinBox* spin = nullptr;
        CHexEntryField* hex = nullptr;
    };

    SChannel MakeChannel(CDialogLayout& layout, int sliderId, int spinId, int hexId,
                         const QString& caption);
    std::optional<CLoopSender::SStart> LoopStart() override;
    void SendLoopTelegram() override { SendTelegram(); }
    void LockLoopFields(bool locked) override;

    std::array<SChannel, 3> m_channels;       // channels 2, 1, 0
    std::array<QCheckBox*, 4> m_moduleCode{}; // bits 3, 2, 1, 0
    CHexEntryField* m_repeater;
    QPushButton* m_send;
    TelegramStructure::_4BS_telegram m_telegram;
};
