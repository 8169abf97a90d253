#pragma once
// What the "TViolation options" dialog shows and decides: the four action switches, the
// click target (by window title and button text, or by window handle), which controls are
// enabled, and what goes into the settings when.

#include "monitor/SettingsStore.h"
#include "monitor/ViolationHandler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// Which controls of the dialog accept input.
struct ViolationOptionEnables {
    bool modeRadios = false; // "Target Window Title:" and "From Handle (hex):"
    bool testClick = false;  // "Test click message"
    bool titleEdit = false;  // window title
    bool buttonEdit = false; // button text and its label "Button name:"
    bool handleEdit = false; // window handle

    bool operator==(const ViolationOptionEnables&) const = default;
};

// User-interface thread only. Keeps a reference to the settings store, which must outlive it.
// The values start as stored; the mode is stored as soon as it changes, the four switches on
// Accept only, the title, button text and handle whenever the dialog closes (Close), so a
// cancelled dialog keeps the target the user typed but not the switches.
class CViolationOptions {
public:
    explicit CViolationOptions(CSettingsStore& settings);

    bool addLog = false;
    bool triggerDtr = false;
    bool sendClick = false;
    bool beep = false;
    std::string windowTitle;
    std::string windowButton;
    // The handle edit's text: hexadecimal, shown without "0x".
    std::string handleText;

    bool FromTitle() const { return m_fromTitle; }
    // A radio was chosen: stored at once.
    void SetFromTitle(bool fromTitle);
    // The click switch was changed.
    void SetSendClick(bool on);
    // With the click switch on, the radios and the test button take input, and the mode
    // decides between the title and button edits and the handle edit. With it off, the
    // radios, the test button and the handle edit are off; the title and button edits keep
    // the state they had (on when the dialog opens).
    const ViolationOptionEnables& Enables() const { return m_enables; }

    // The values for "Test click message"; the handle as read from the edit (0 when the text
    // is not a handle).
    ViolationSettings Current() const;

    // OK: the four switches.
    void Accept();
    // OK or Cancel: title, button text and the handle, when its text is one (otherwise the
    // stored handle stays). False when the handle text was not taken.
    bool Close();

    // "1A2b", "0x1A2B" or "" (0) as a handle; nullopt for anything else or above 32 bits.
    static std::optional<std::uint32_t> ParseHandle(std::string_view text);
    // Upper-case hexadecimal without "0x".
    static std::string FormatHandle(std::uint32_t handle);
    // The action settings as stored.
    static ViolationSettings FromStore(const CSettingsStore& settings);

private:
    void UpdateEnables();

    CSettingsStore& m_settings;
    bool m_fromTitle = true;
    ViolationOptionEnables m_enables{false, false, true, true, false};
};

} // namespace monitor
