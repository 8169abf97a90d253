#pragma once

#include "sending/SendLoop.h"

#include "linkwell/Types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class CReceivingDlg;
class QCheckBox;

// The loop sending of a dialog: the "&Loop" check box (ticking it starts the loop, unticking
// stops it), the dialog timer that paces the telegrams, the count left shown in the dialog's
// number field and the fields locked while the loop runs. What a tick sends, which fields
// lock and how a start is checked stay with the dialog.
//
// Threads: the user-interface thread. The dialog and the check box must outlive this object.
class CLoopSender {
public:
    // How many telegrams (0: until stopped) and how far apart.
    struct SStart {
        std::int64_t number = 0;
        std::uint32_t periodMs = 0;
    };

    struct SHooks {
        std::function<void(bool locked)> lockFields;
        // A counted loop: the number still to send, after each tick.
        std::function<void(std::int64_t remaining)> showRemaining;
        std::function<void()> send;
        // The box was ticked: the start values, or nothing (after telling the user why) to
        // untick it again.
        std::function<std::optional<SStart>()> begin;
    };

    CLoopSender(CReceivingDlg& dialog, UINT timerId);

    // Follows the box's toggling from now on.
    void Attach(QCheckBox& loopBox, SHooks hooks);
    // The hooks alone, for an owner that follows the box itself (Stop then leaves the box
    // to it).
    void SetHooks(SHooks hooks) { m_hooks = std::move(hooks); }

    // `number` telegrams (0: until stopped), the first one `periodMs` after the start; the
    // fields are locked meanwhile.
    void Start(std::int64_t number, std::uint32_t periodMs);
    // Stops the timer, unticks the box without its signal and unlocks the fields.
    void Stop();
    // A timer of the dialog fired; false when it is not the loop's.
    bool OnTimer(UINT id);

    bool Running() const { return m_loop.Running(); }

private:
    CReceivingDlg& m_dialog;
    UINT m_timerId;
    QCheckBox* m_loopBox = nullptr;
    SHooks m_hooks;
    sending::CSendLoop m_loop;
};
