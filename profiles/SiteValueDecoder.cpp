/*
 * Learns each sender's profile from its teach-ins and decodes its later data telegrams through one
 * shared profile document. Load resets everything. Decode checks and unwraps the frame, then
 * either records the teach-in's profile under the sender ID or selects the sender's profile and
 * feeds the data bytes to the document's gauges. Select leaves the document alone when the same
 * profile comes again, so gauges are rebuilt only when senders of different profiles alternate.
 */
#include "profiles/SiteValueDecoder.h"

#include <cmath>

bool CSiteValueDecoder::Load(const std::string& path, std::string* error) {
    // Learnt senders and the selection cache belong to the old file; they are dropped even when
    // loading fails.
    m_senders.clear();
    m_selected.reset();
    bool parseFailed = false;
    m_loaded = m_document.LoadFile(path, parseFailed) != 0;
    if (!m_loaded && error)
        *error = parseFailed ? "the profile file \"" + path + "\" does not parse"
                             : "the profile file \"" + path + "\" cannot be read";
    return m_loaded;
}

bool CSiteValueDecoder::Select(const SLearntProfile& profile) {
    if (m_selected && m_selected->org == profile.org && m_selected->func == profile.func &&
        m_selected->type == profile.type)
        return true;
    // The cache is cleared before selecting. A failed SelectProfile keeps the document's previous
    // profile, and m_selected must then not claim a match for it.
    m_selected.reset();
    if (!m_document.SelectProfile(profile.org, profile.func, profile.type))
        return false;
    m_selected = profile;
    return true;
}

std::vector<site::DecodedValue>
CSiteValueDecoder::Decode(const TelegramStructure::BasicTelegram& received) {
    std::vector<site::DecodedValue> values;
    // A telegram the receiver flagged (bad length, sync, checksum...) has no data to trust.
    const bool flagged =
        received.m_errorCode != 0 && received.m_errorCode != TelegramStructure::RESULT_OK;
    if (!m_loaded || flagged)
        return values;
    // The fields as the frame gives them, whatever the caller did to its copy.
    TelegramStructure::BasicTelegram telegram = received;
    telegram.decapsulateRRT();
    if (!telegram.m_valid || !CTeachIn::CarriesProfileData(telegram))
        return values;
    const CProfileDocument::DataBytes bytes = CTeachIn::DataBytes(telegram);

    // Teach-ins give no values; selecting here also builds the gauges ahead of the sender's next
    // data telegram.
    if (CTeachIn::IsTeachIn(telegram, bytes)) {
        const std::optional<SLearntProfile> profile = CTeachIn::Profile(bytes);
        if (!profile)
            return values;
        if (Select(*profile))
            m_senders[telegram.m_id] = *profile;
        else
            m_senders.erase(telegram.m_id);
        return values;
    }
    const auto learnt = m_senders.find(telegram.m_id);
    if (learnt == m_senders.end() || !Select(learnt->second))
        return values;
    m_document.DecodeData(bytes);
    for (const auto& gauge : m_document.LinearValues()) {
        // Only a gauge's newest history entry belongs to this telegram; an empty history or a NaN
        // or infinite last entry gives no value.
        if (gauge->History().empty() || !std::isfinite(gauge->History().back()))
            continue;
        values.push_back({gauge->Name(), gauge->History().back(), gauge->Units()});
    }
    return values;
}

std::optional<SLearntProfile> CSiteValueDecoder::ProfileOf(DWORD sender) const {
    const auto learnt = m_senders.find(sender);
    if (learnt == m_senders.end())
        return std::nullopt;
    return learnt->second;
}
