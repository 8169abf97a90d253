#pragma once

#include "sending/ui/LoopSender.h"
#include "sending/ui/ReceivingDlg.h"

#include <cstdint>
#include <optional>

class CDialogLayout;
class CHexEntryField;
class CNumberField;
class QCheckBox;
class QString;

// The common part of the device simulation dialogs that send in a loop: the sender's
// "ID (hex):" field, which takes the module's base ID whenever "ID range" is answered, the
// "&Loop" box with its rules, and the "ID range" and "&Close" buttons.
//
// The loop's rules: ticking the box asks the dialog to begin (BeginLoop); when the dialog
// refuses (after telling the user why) the box unticks again, otherwise the dialog's loop
// fields are locked while the loop runs. Unticking the box, closing the window and the end
// of a counted loop stop the loop, untick the box without its signal and unlock the fields.
//
// A dialog made with a loop timer sends one telegram per tick of that timer, counted
// (CLoopSender): it says how the loop starts (LoopStart), what a tick sends
// (SendLoopTelegram) and where the count left shows (ShowRemaining). A dialog made without
// one paces its loop itself and overrides BeginLoop, EndLoop and OnTimer.
//
// The controls are made by the dialog's constructor through the Add* calls, each on the
// next rows of the dialog's layout; AddLoopButtons comes last.
//
// Thread affinity: the user-interface thread.
class CLoopSendingDlg : public CReceivingDlg {
    Q_OBJECT

public:
    static constexpr const char* kNumberTip =
        "How many  telegrams should be automatically sent.\nIf the number is 0, there will be "
        "sent unlimited amount of telegrams till the loop button is not disabled.";

protected:
    // A loop paced by the timer `loopTimer`.
    CLoopSendingDlg(int resourceId, UINT loopTimer, ModulCom& link, CMessageService& messages,
                    QWidget* parent);
    // A loop the dialog paces itself.
    CLoopSendingDlg(int resourceId, ModulCom& link, CMessageService& messages, QWidget* parent);

    // "ID (hex):", eight hexadecimal digits, showing `initial`.
    void AddSenderId(CDialogLayout& layout, int id, DWORD initial);
    // The field that holds the loop's number of telegrams (0: until stopped) and shows the
    // count left while a counted loop runs; starting at 0.
    CNumberField* AddCountField(CDialogLayout& layout, int id,
                                const QString& label = tr("Number of telegrams  to be sent (0 = "
                                                          "unlimited):"));
    // The sensors' delay: a caption, then minutes (0) and milliseconds (1000).
    void AddSensorDelay(CDialogLayout& layout, int minutesId, int millisecondsId);
    // "&Loop", "ID range" and "&Close", in this order.
    void AddLoopButtons(CDialogLayout& layout, int loopId, int idRangeId);

    CHexEntryField& SenderId() const { return *m_senderId; }
    CNumberField& CountField() const { return *m_count; }

    // A sensor's loop: the count field's number of telegrams, one delay apart; nothing,
    // after telling the user, when the delay is out of range.
    std::optional<CLoopSender::SStart> SensorLoopStart();
    // Enables or disables the sender ID, delay and count fields made here.
    void EnableOwnLoopFields(bool enabled);
    // A counted loop's number left, in the count field.
    void ShowRemaining(std::int64_t remaining);

    // Ends a running loop as unticking the box does.
    void StopLoop();

    // The box was ticked: checks the fields and starts the loop's timers; false (after
    // telling the user why) refuses the start.
    virtual bool BeginLoop();
    // Stops the loop's timers and count.
    virtual void EndLoop();
    virtual void LockLoopFields(bool locked) = 0;
    // Hooks of a loop with a loop timer.
    virtual std::optional<CLoopSender::SStart> LoopStart() { return std::nullopt; }
    virtual void SendLoopTelegram() {}

    void OnTimer(UINT id) override;
    void OnClosing() override;
    void OnBaseIdReported(DWORD baseId) override;

private:
    void OnLoopToggled(bool checked);

    std::optional<CLoopSender> m_timedLoop;
    CHexEntryField* m_senderId = nullptr;
    CNumberField* m_minutes = nullptr;
    CNumberField* m_milliseconds = nullptr;
    CNumberField* m_count = nullptr;
    QCheckBox* m_loopBox = nullptr;
};
