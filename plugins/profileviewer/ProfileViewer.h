#pragma once

#include "profiles/ProfileDocument.h"
#include "profiles/ProfileListEntry.h"

#include "messagebox/MessageService.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the profile viewer window shows and how it reacts, without the window: one followed
// sender (the chip ID), the profile chosen by hand (manual mode) or learnt from a 4BS
// teach-in telegram (teach-in mode), the values of that sender's telegrams decoded with the
// profile, and the reception counters. The window shows the state read from here and
// forwards every user action and telegram to it.
//
// Messages go through the message service; whether the host's link is open is asked through
// `deviceOpen`. Both must outlive the viewer.
//
// Thread affinity: the viewer window's thread (the program's user-interface thread).
class CProfileViewer {
public:
    // The name looked for when nothing else was typed.
    static constexpr const char* DEFAULT_FILE_NAME = "profiles.xml";

    enum class EList { Org, Func, Type };

    CProfileViewer(CMessageService& messages, std::function<bool()> deviceOpen);

    // The window opens: loads the profile file, fills the lists, switches to teach-in mode.
    void Start();

    // Where a bare "profiles.xml" is found when the current folder has none: the copy
    // shipped beside the program (empty: none).
    void SetFallbackFolder(std::string folder) { m_fallbackFolder = std::move(folder); }
    // The path the file name currently stands for.
    std::string ResolvedFileName() const;

    // The profile file name field: the name used by the next reload.
    void SetFileName(std::string name) { m_fileName = std::move(name); }
    const std::string& FileName() const { return m_fileName; }

    // The mode radio buttons.
    void SetTeachInMode(bool teachIn);
    // The teach-in button was toggled to `down`. Refused, with a message and the button up,
    // while the host's link has no open device.
    void ToggleTeachIn(bool down);
    // A list entry was chosen (position in the sorted list).
    void Choose(EList list, int position);
    // "Set profile": the profile of the chosen entries (manual mode).
    void SetProfile();
    // "Reload XML".
    void ReloadXml();
    // A telegram from the host. Returns whether the panel needs a redraw (the followed
    // sender's telegram).
    bool HandleTelegram(TelegramStructure::BasicTelegram& telegram);

    // The chip ID field: its text as typed, its value as hexadecimal (after "0x" when the
    // text starts with it; 0 when unreadable).
    void SetChipIdText(std::string text) { m_chipIdText = std::move(text); }
    const std::string& ChipIdText() const { return m_chipIdText; }
    DWORD ChipId() const;

    // State shown by the window.
    bool TeachInMode() const { return m_teachInMode; }
    bool TeachInArmed() const { return m_teachInArmed; }
    std::string TeachInButtonText() const;
    const std::string& StatusTitle() const { return m_statusTitle; }
    const std::string& LastTelegramTime() const { return m_lastTime; }
    const std::string& TelegramType() const { return m_telegramType; }
    std::int32_t TelegramCount() const { return m_telegramCount; }
    std::int32_t DataTelegramCount() const { return m_dataTelegramCount; }
    std::int32_t LearnTelegramCount() const { return m_telegramCount - m_dataTelegramCount; }
    // The texts of the org, func and type fields of teach-in mode.
    const std::array<std::string, 3>& LearntFields() const { return m_learntFields; }
    const std::vector<SProfileListEntry>& Entries(EList list) const;
    // The chosen entry's position in the sorted list, -1 for none.
    int Chosen(EList list) const;
    const CProfileDocument& Document() const { return m_document; }
    std::int32_t Org() const { return m_org; }
    std::int32_t Func() const { return m_func; }
    std::int32_t Type() const { return m_type; }
    std::int32_t Manufacturer() const { return m_manufacturer; }

private:
    bool LoadDocument();
    void FillLists(int orgIndex, int funcIndex);
    void ShowLearntProfile(std::int32_t manufacturer, std::int32_t org, std::int32_t func,
                           std::int32_t type);
    std::size_t ListIndex(EList list) const { return static_cast<std::size_t>(list); }

    CMessageService& m_messages;
    std::function<bool()> m_deviceOpen;
    CProfileDocument m_document;
    std::string m_fileName = DEFAULT_FILE_NAME;
    std::string m_fallbackFolder;
    std::string m_statusTitle;
    std::string m_lastTime = "N/A";
    std::string m_telegramType = "N/A";
    std::int32_t m_telegramCount = 0;
    std::int32_t m_dataTelegramCount = 0;
    std::int32_t m_org = 0;
    std::int32_t m_func = 0;
    std::int32_t m_type = 0;
    std::int32_t m_manufacturer = 0;
    bool m_teachInMode = false;
    bool m_teachInArmed = false;
    std::string m_chipIdText;
    std::string m_savedChipIdText;
    std::array<std::string, 3> m_learntFields;
    std::array<std::vector<SProfileListEntry>, 3> m_entries;
    std::array<int, 3> m_chosen{-1, -1, -1};
};
