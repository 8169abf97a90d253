#pragma once

#include "profiles/ProfileDocument.h"
#include "profiles/TeachIn.h"

#include "site/payload/SiteMessages.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The values of received telegrams as the profile model reads them, for every sender at
// once: a sender's 4BS teach-in telegram (with its profile) teaches which profile of the
// profile file describes it, and each later data telegram of that sender is decoded with
// that profile into named values with their units. Used where telegrams are published to a
// site, in the window and in the headless logger alike.
//
// Only the trend gauges (`linear` elements) become values; state texts have no number and
// are left out, as are values a profile's scale cannot give (equal raw bounds).
//
// A teach-in naming a profile the file does not hold makes the sender unknown again (its
// data would be read with the wrong profile otherwise); a teach-in without a profile
// changes nothing.
//
// Thread affinity: one thread at a time; nothing locks. Plain standard C++, no toolkit.
class CSiteValueDecoder {
public:
    CSiteValueDecoder() = default;
    CSiteValueDecoder(const CSiteValueDecoder&) = delete;
    CSiteValueDecoder& operator=(const CSiteValueDecoder&) = delete;

    // Reads the profile file; every sender learnt so far is forgotten. False with the
    // reason in *error when it is missing, unreadable, too large or does not parse; the
    // decoder then knows no profile and decodes nothing.
    bool Load(const std::string& path, std::string* error);
    bool IsLoaded() const { return m_loaded; }

    // Learns from a teach-in telegram, or decodes a data telegram of a learnt sender. The
    // values in profile order; empty for unknown senders, teach-ins, telegrams of other
    // kinds and incomplete frames.
    std::vector<site::DecodedValue> Decode(const TelegramStructure::BasicTelegram& telegram);

    // The profile learnt for a sender, if any.
    std::optional<SLearntProfile> ProfileOf(DWORD sender) const;
    std::size_t LearntSenders() const { return m_senders.size(); }
    // Forgets every learnt sender (the file stays loaded).
    void Forget() { m_senders.clear(); }

private:
    bool Select(const SLearntProfile& profile);

    CProfileDocument m_document;
    bool m_loaded = false;
    std::unordered_map<DWORD, SLearntProfile> m_senders;
    // The profile the document has selected now: telegrams of one sender in a row do not
    // rebuild its gauges.
    std::optional<SLearntProfile> m_selected;
};
