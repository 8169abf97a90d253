#pragma once

#include "sending/TurnSequence.h"
#include "sending/WindowHandleTelegram.h"
#include "sending/ui/LoopSendingDlg.h"

#include "linkwell/RPS_telegram.h"

#include <array>

class CHexEntryField;
class CNumberField;
class QLineEdit;
class QRadioButton;

// "WHG40 (RPS telegram)" (dialog 33, menu command 603): simulates a window handle. Clicking
// a position sends it; the loop runs through a turning sequence, one position per tick of
// timer 1. Controls carry the object names "ctl<id>".
class DlgSend_WHG40 : public CLoopSendingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 33;
    static constexpr UINT kLoopTimer = 1;

    DlgSend_WHG40(ModulCom& link, CMessageService& messages, QWidget* parent = nullptr);

    // Selects the position as a click on its radio button does and sends it.
    void SendPosition(sending::EHandlePosition position);

private:
    std::optional<CLoopSender::SStart> LoopStart() override;
    void SendLoopTelegram() override;
    void LockLoopFields(bool locked) override;

    std::array<QRadioButton*, 4> m_positions{}; // 0, 90, 180, 270
    CHexEntryField* m_data;
    QLineEdit* m_sequence;
    CNumberField* m_period;
    sending::CTurnSequence m_turns;
    bool m_showingPosition = false; // the buttons are set to the position sent
    bool m_sentByToggle = false;    // the state change of the current click sent already
};
