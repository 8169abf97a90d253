/*
 * Holds the profile viewer's state and reactions apart from the window. A CProfileDocument loaded
 * from the profile file supplies the org, func and type lists and decodes data, while this code
 * keeps the chosen entries, the followed chip ID, the status text and the counters. Start loads
 * the file, fills the lists and enters teach-in mode. Choose refills the lists below the level
 * that changed. SetProfile, or a teach-in telegram learnt while armed, selects the profile in the
 * document, and HandleTelegram then decodes and counts the followed sender's data telegrams.
 */
#include "plugins/profileviewer/ProfileViewer.h"

#include "profiles/ProfileNumber.h"
#include "profiles/TeachIn.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace {

constexpr const char* NOT_AVAILABLE = "N/A";
constexpr const char* TEACH_IN_PROMPT = "Press 'Start Teach-In' button to start Teach-In mode.";
constexpr const char* MANUAL_PROMPT =
    "Set ChipID, select Org-Func-Type and press Set Profile button.";
constexpr const char* WAITING_PROMPT =
    "Waiting for Teach-In telegram. Now send a Teach-in telegram (e.g. by pressing the learn "
    "button on the device).";

// snprintf truncates any result longer than 63 characters.
std::string Format(const char* format, int a, int b, int c) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Two uppercase hex digits per part: 0xA5, 2, 5 gives "DPF:A5-02-05".
std::string ProfileKey(std::int32_t org, std::int32_t func, std::int32_t type) {
    return Format("DPF:%02X-%02X-%02X", org, func, type);
}

// The value as hex in front of the name: 165 and "Temperature" give "[0xA5] Temperature".
std::string EntryText(std::int32_t value, const std::string& name) {
    char text[32];
    std::snprintf(text, sizeof text, "[0x%02X] ", static_cast<unsigned>(value));
    return text + name;
}

// Pairs each name with its value text and its position in the file, then sorts by the shown text.
// stable_sort keeps file order for equal texts. fileIndex lets callers map a sorted position back
// to the document's order. Because the text starts with the zero-padded hex value, values up to
// 0xFF sort by value.
std::vector<SProfileListEntry> SortedEntries(const std::vector<std::string>& names,
                                             const std::vector<std::string>& values) {
    std::vector<SProfileListEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i)
        entries.push_back(
            {EntryText(profilenumber::ReadInteger(values[i]), names[i]), values[i], i});
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const SProfileListEntry& a, const SProfileListEntry& b) { return a.text < b.text; });
    return entries;
}

// Returns the sorted position of the entry from file position fileIndex, or -1 when no entry has
// it, as in an empty list.
int PositionOf(const std::vector<SProfileListEntry>& entries, std::size_t fileIndex) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].fileIndex == fileIndex)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

CProfileViewer::CProfileViewer(CMessageService& messages, std::function<bool()> deviceOpen)
    : m_messages(messages), m_deviceOpen(std::move(deviceOpen)) {}

void CProfileViewer::Start() {
    // Start always goes back to the default name, so the fallback folder applies again.
    m_fileName = DEFAULT_FILE_NAME;
    if (LoadDocument())
        FillLists(0, 0);
    // The mode is switched even when loading failed, and its prompt then replaces the load error
    // in the status title.
    SetTeachInMode(true);
}

std::string CProfileViewer::ResolvedFileName() const {
    // Only the name the viewer starts with falls back to the shipped copy; a name the user
    // typed means exactly that file.
    if (m_fileName != DEFAULT_FILE_NAME || m_fallbackFolder.empty())
        return m_fileName;
    std::error_code error;
    // The error_code form makes an unreadable path count as absent instead of throwing.
    if (std::filesystem::exists(m_fileName, error))
        return m_fileName;
    return (std::filesystem::path(m_fallbackFolder) / m_fileName).string();
}

bool CProfileViewer::LoadDocument() {
    bool parseFailed = false;
    if (m_document.LoadFile(ResolvedFileName(), parseFailed))
        return true;
    // The lists keep what they offered.
    m_statusTitle = parseFailed ? "Failed to parse XML" : "Failed to load XML";
    return false;
}

void CProfileViewer::SetTeachInMode(bool teachIn) {
    m_teachInMode = teachIn;
    if (teachIn) {
        // The typed chip ID is saved here and restored when manual mode is chosen while the field
        // still shows N/A.
        m_savedChipIdText = m_chipIdText;
        m_chipIdText = NOT_AVAILABLE;
        m_learntFields = {NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE};
        m_statusTitle = TEACH_IN_PROMPT;
    } else {
        if (m_chipIdText == NOT_AVAILABLE)
            m_chipIdText = m_savedChipIdText;
        // Leaving teach-in mode drops the selected profile until Set profile picks one.
        m_document.ClearProfile();
        m_statusTitle = MANUAL_PROMPT;
    }
    // Either mode change disarms a running teach-in.
    m_teachInArmed = false;
}

void CProfileViewer::ToggleTeachIn(bool down) {
    // Without an open device the button is forced back up and the document is left unchanged.
    if (!m_deviceOpen()) {
        m_messages.ShowBox("Readout", "Corvane is not connected. Please Connect first.",
                           EMessageIcon::Warning);
        m_teachInArmed = false;
        return;
    }
    // Arming and disarming both clear the profile, so data is not decoded with the previous one.
    m_document.ClearProfile();
    m_teachInArmed = down;
    m_statusTitle = down ? WAITING_PROMPT : TEACH_IN_PROMPT;
}

std::string CProfileViewer::TeachInButtonText() const {
    return m_teachInArmed ? "Stop Teach-In" : "Start Teach-In";
}

DWORD CProfileViewer::ChipId() const {
    std::string digits = m_chipIdText;
    // "0x1A2B" and "1a2b" both give 0x1A2B; "N/A" gives 0 because 'N' is not a hex digit.
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0])))
        return 0;
    // strtoul stops at the first character that is not hex: "12G4" gives 0x12.
    return static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 16));
}

const std::vector<SProfileListEntry>& CProfileViewer::Entries(EList list) const {
    return m_entries[ListIndex(list)];
}

int CProfileViewer::Chosen(EList list) const {
    return m_chosen[ListIndex(list)];
}

void CProfileViewer::FillLists(int orgIndex, int funcIndex) {
    // Negative indices count as 0; an index past the end leaves the lists below it empty.
    const auto orgAt = static_cast<std::size_t>(std::max(orgIndex, 0));
    const auto funcAt = static_cast<std::size_t>(std::max(funcIndex, 0));
    std::vector<std::string> orgNames, orgValues, funcNames, funcValues, typeNames, typeValues;
    // The indices are file positions, not sorted positions. Funcs are listed only for an org that
    // exists, and types only for a func that exists.
    m_document.ListOrgs(orgNames, orgValues);
    if (orgAt < orgValues.size())
        m_document.ListFuncs(orgValues[orgAt], funcNames, funcValues);
    if (orgAt < orgValues.size() && funcAt < funcValues.size())
        m_document.ListTypes(orgValues[orgAt], funcValues[funcAt], typeNames, typeValues);

    auto& orgs = m_entries[ListIndex(EList::Org)];
    auto& funcs = m_entries[ListIndex(EList::Func)];
    auto& types = m_entries[ListIndex(EList::Type)];
    orgs = SortedEntries(orgNames, orgValues);
    funcs = SortedEntries(funcNames, funcValues);
    types = SortedEntries(typeNames, typeValues);
    // Each level selects the sorted position of the given file entry, and the type list always
    // starts on the file's first type. An empty list gets -1.
    m_chosen = {PositionOf(orgs, orgAt), PositionOf(funcs, funcAt), PositionOf(types, 0)};
}

void CProfileViewer::Choose(EList list, int position) {
    const auto& entries = Entries(list);
    if (position < 0 || static_cast<std::size_t>(position) >= entries.size())
        return;
    // File position of a level's current choice, or 0 when nothing is chosen.
    const auto fileIndexOf = [this](EList level) {
        const int chosen = Chosen(level);
        return chosen < 0 ? 0 : static_cast<int>(Entries(level)[chosen].fileIndex);
    };
    const int fileIndex = static_cast<int>(entries[static_cast<std::size_t>(position)].fileIndex);
    switch (list) {
    case EList::Org:
        // A new org resets func to its first entry in the file; a new func keeps the org. Both
        // rebuild the lists below.
        FillLists(fileIndex, 0);
        break;
    case EList::Func:
        FillLists(fileIndexOf(EList::Org), fileIndex);
        break;
    case EList::Type:
        // Choosing a type changes nothing else; the profile is applied only by SetProfile.
        m_chosen[ListIndex(EList::Type)] = position;
        break;
    }
}

void CProfileViewer::SetProfile() {
    // All three lists need a choice; otherwise nothing changes.
    for (EList list : {EList::Org, EList::Func, EList::Type}) {
        if (Chosen(list) < 0)
            return;
    }
    const auto valueOf = [this](EList list) {
        return profilenumber::ReadInteger(Entries(list)[Chosen(list)].valueText);
    };
    m_org = valueOf(EList::Org);
    m_func = valueOf(EList::Func);
    m_type = valueOf(EList::Type);
    m_document.ClearProfile();
    // Starts as "Unknown Sensor" and is shown like that unless SelectProfile writes a name through
    // the pointer.
    std::string funcName = "Unknown Sensor";
    std::string typeName;
    m_document.SelectProfile(m_org, m_func, m_type, &funcName, &typeName);
    m_statusTitle = ProfileKey(m_org, m_func, m_type) + "   " + funcName + " " + typeName;
    // The counters restart for the new profile.
    m_telegramCount = 0;
    m_dataTelegramCount = 0;
}

void CProfileViewer::ReloadXml() {
    m_document.ClearProfile();
    if (!LoadDocument())
        return;
    // Selects the current org, func and type again in the newly loaded file, so decoding goes on
    // with the same profile.
    m_document.SelectProfile(m_org, m_func, m_type);
    std::string manufacturer;
    m_document.GetManufacturerName(m_manufacturer, manufacturer);
    // The lists go back to the first org and func of the new file.
    FillLists(0, 0);
}

void CProfileViewer::ShowLearntProfile(std::int32_t manufacturer, std::int32_t org,
                                       std::int32_t func, std::int32_t type) {
    std::string orgName, funcName, typeName, manufacturerName;
    m_document.GetProfileNames(org, func, type, orgName, funcName, typeName);
    // A negative manufacturer means none, and its name is then left out of the title.
    if (manufacturer >= 0)
        m_document.GetManufacturerName(manufacturer, manufacturerName);
    m_statusTitle = ProfileKey(org, func, type);
    if (!manufacturerName.empty())
        m_statusTitle += "  " + manufacturerName;
    m_statusTitle += " " + funcName + " " + typeName;
    // The teach-in fields change only in teach-in mode; the title changes in both modes.
    if (m_teachInMode)
        m_learntFields = {EntryText(org, orgName), EntryText(func, funcName),
                          EntryText(type, typeName)};
}

bool CProfileViewer::HandleTelegram(TelegramStructure::BasicTelegram& telegram) {
    const bool armed = m_teachInArmed;
    // Unpacks the telegram before CTeachIn inspects it. Telegrams without profile data are dropped
    // and need no redraw.
    telegram.decapsulateRRT();
    if (!CTeachIn::CarriesProfileData(telegram))
        return false;
    const CProfileDocument::DataBytes bytes = CTeachIn::DataBytes(telegram);

    // Only telegrams from the followed chip ID update the time and the total count.
    bool matches = telegram.m_id == ChipId();
    if (matches) {
        m_lastTime = Format("%02d:%02d:%02d", telegram.m_time.wHour, telegram.m_time.wMinute,
                            telegram.m_time.wSecond);
        ++m_telegramCount;
    }
    // Data telegrams from other senders are ignored; those from the followed sender are decoded
    // with the current profile.
    if (!CTeachIn::IsTeachIn(telegram, bytes)) {
        if (matches) {
            m_document.DecodeData(bytes);
            ++m_dataTelegramCount;
            m_telegramType = "Data";
        }
    } else {
        const std::optional<SLearntProfile> profile = CTeachIn::Profile(bytes);
        // A teach-in is learnt only while armed and only when it carries a profile. Learning makes
        // its sender the followed chip ID, disarms and resets the counters.
        if (profile && armed) {
            m_org = profile->org;
            m_func = profile->func;
            m_type = profile->type;
            m_manufacturer = profile->manufacturer;
            m_document.SelectProfile(m_org, m_func, m_type);
            ShowLearntProfile(m_manufacturer, m_org, m_func, m_type);
            char id[16];
            // Lowercase hex without a prefix: ID 0x01A2B3C4 becomes "1a2b3c4", which ChipId reads
            // back as the same value.
            std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(telegram.m_id));
            m_chipIdText = id;
            m_teachInArmed = false;
            m_telegramCount = 0;
            m_dataTelegramCount = 0;
        }
        // Checked again because learning may have just changed the followed chip ID. The learnt
        // telegram then asks for a redraw and is marked Learn-In, while the counters stay at 0.
        matches = telegram.m_id == ChipId();
        if (matches)
            m_telegramType = "Learn-In";
    }
    return matches;
}
