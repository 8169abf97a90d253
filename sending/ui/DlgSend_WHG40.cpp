/*
 * Simulates a window handle sending RPS telegrams. Four radio buttons for 0, 90, 180 and 270
 * degrees each send a telegram when chosen, and a loop sends the positions of a typed turning
 * sequence, one per period. SendPosition is the single path for both: it updates the read-only
 * data field and the radio buttons, then builds and sends the telegram. m_showingPosition and
 * m_sentByToggle coordinate the radio buttons' pressed, toggled and clicked signals. A click sends
 * once whether or not it changes the checked button, and checks made in code send nothing.
 */
#include "sending/ui/DlgSend_WHG40.h"

#include "sending/SendingTexts.h"
#include "sending/ui/DialogLayout.h"
#include "sending/ui/DialogToolTips.h"
#include "sending/ui/NumberField.h"

#include "messagebox/MessageService.h"
#include "modulcom/ModulCom.h"
#include "plugins/kit/HexEntryField.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <utility>

using sending::CTurnSequence;
using sending::CWindowHandleTelegram;
using sending::EHandlePosition;

namespace {

constexpr int kToolTipDelayMs = 30;
constexpr const char* kSequenceTip =
    "Indicates the turning sequenece. Enter numbers 0 or 90 or 180 or 270. Each number "
    "represents the girff position. Separate the numbers with a comma. ";
constexpr const char* kPeriodTip = "Time between the position change of the griff in miliseconds.";
constexpr const char* kRepeatTip = "How many times should be the turning sequence repeated. When "
                                   "0 is entered it repeats forever.";

// IndexOf casts a position to its index, so the enum values must equal the positions' places in
// this array. The ids and captions below follow the same order.
constexpr std::array<EHandlePosition, 4> kPositions{EHandlePosition::Deg0, EHandlePosition::Deg90,
                                                    EHandlePosition::Deg180,
                                                    EHandlePosition::Deg270};

size_t IndexOf(EHandlePosition position) {
    return static_cast<size_t>(position);
}

} // namespace

DlgSend_WHG40::DlgSend_WHG40(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CLoopSendingDlg(kResourceId, kLoopTimer, link, messages, parent) {
    setWindowTitle(tr("WHG40 (RPS telegram)"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    layout.Caption(tr("Griff simulation:"));
    AddSenderId(layout, 402, CWindowHandleTelegram::kDefaultSenderId);
    const int ids[] = {494, 495, 491, 497};
    const char* captions[] = {"0", "90", "180", "270"};
    for (size_t i = 0; i < kPositions.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(captions[i]), this);
        layout.Row(radio, ids[i]);
        const EHandlePosition position = kPositions[i];
        // A new position is sent when the state changes (a click or the accessible toggle
        // action); a click on the position shown changes nothing and sends it again.
        connect(radio, &QRadioButton::pressed, this, [this] { m_sentByToggle = false; });
        connect(radio, &QRadioButton::toggled, this, [this, position](bool on) {
            if (!on || m_showingPosition)
                return;
            m_sentByToggle = true;
            SendPosition(position);
        });
        connect(radio, &QRadioButton::clicked, this, [this, position] {
            // std::exchange returns the old flag and clears it. Example: a click on an unchecked
            // button sends from toggled, and clicked then sees true and does not send again. A
            // click on the checked button has no toggle, so clicked sends.
            if (!std::exchange(m_sentByToggle, false))
                SendPosition(position);
        });
        m_positions[i] = radio;
    }
    {
        // The initial 90 degree check sends nothing, and the rollback clears the flag when the
        // block ends.
        const QScopedValueRollback<bool> showing(m_showingPosition, true);
        m_positions[IndexOf(EHandlePosition::Deg90)]->setChecked(true);
    }
    m_data = layout.Hex(496, tr("Data:"), sending::ENumberBase::Hexadecimal, 1);
    m_data->setReadOnly(true);
    // The data field starts with the code for 90 degrees to match the checked button.
    m_data->SetValue(CWindowHandleTelegram::Code(EHandlePosition::Deg90));
    m_sequence = layout.Text(400, tr("Turning sequence (0,90,180,270):"));
    m_sequence->setText(QStringLiteral("0,90,180,90"));
    m_period = layout.Number(488, tr("Time between turn [ms]:"), 300);
    AddCountField(layout, 401, tr("Sequence repeat number (0 = unlimited):"));
    AddLoopButtons(layout, 403, 451);

    auto* tips = new CDialogToolTips(kToolTipDelayMs, this);
    tips->Add(m_sequence, tr(kSequenceTip));
    tips->Add(m_period, tr(kPeriodTip));
    tips->Add(&CountField(), tr(kRepeatTip));
}

void DlgSend_WHG40::SendPosition(EHandlePosition position) {
    m_data->SetValue(CWindowHandleTelegram::Code(position));
    {
        // The flag keeps the toggled handlers from sending again while the buttons are made to
        // match.
        const QScopedValueRollback<bool> showing(m_showingPosition, true);
        for (size_t i = 0; i < m_positions.size(); ++i)
            m_positions[i]->setChecked(i == IndexOf(position));
    }
    TelegramStructure::RPS_telegram telegram;
    CWindowHandleTelegram::Build(position, SenderId().Value(), telegram);
    if (!Link().SendTelegram(&telegram, 1))
        Messages().ShowBox(sending::kCaptionModulSerial, sending::kFailedToSendHandle,
                           EMessageIcon::Warning);
}

void DlgSend_WHG40::LockLoopFields(bool locked) {
    // Only the sequence, period and count are locked; the radio buttons can still send while a
    // loop runs.
    m_sequence->setReadOnly(locked);
    m_period->setReadOnly(locked);
    CountField().setReadOnly(locked);
}

std::optional<CLoopSender::SStart> DlgSend_WHG40::LoopStart() {
    // A successful Parse leaves the sequence in m_turns, and each loop tick draws the next
    // position from it.
    switch (m_turns.Parse(m_sequence->text().toStdString())) {
    case CTurnSequence::EParse::Ok:
        break;
    case CTurnSequence::EParse::Empty:
        Messages().ShowBox("", sending::kTurnSequenceEmpty);
        return std::nullopt;
    case CTurnSequence::EParse::Incorrect:
        Messages().ShowBox("", sending::kTurnSequenceRefused);
        return std::nullopt;
    }
    // A count of 0 repeats the sequence without end, as the count field's tip states.
    return CLoopSender::SStart{CountField().Value(), m_period->Value()};
}

void DlgSend_WHG40::SendLoopTelegram() {
    // Each loop tick sends the next position of the parsed sequence through the same path as a
    // click.
    SendPosition(m_turns.Next());
}
