#pragma once

#include "profiles/ProfileDocument.h"

#include "linkwell/BasicTelegram.h"

#include <cstdint>
#include <optional>

// The profile a sender announces in its 4BS teach-in telegram.
struct SLearntProfile {
    std::int32_t org = 0;
    std::int32_t func = 0;
    std::int32_t type = 0;
    std::int32_t manufacturer = 0;

    bool operator==(const SLearntProfile&) const = default;
};

// How a decoded radio telegram reads for the profile model: whether it carries profile data
// at all (RPS, 1BS, 4BS), its four data bytes, whether it is a teach-in and which profile
// the teach-in names. Shared by the profile viewer (one followed sender) and the site value
// decoder (every sender), so both learn and decode alike.
//
// Thread affinity: none (stateless).
class CTeachIn {
public:
    // RPS (5), 1BS (6) and 4BS (7) telegrams carry data a profile describes.
    static bool CarriesProfileData(const TelegramStructure::BasicTelegram& telegram);
    // DB3 (first on air) to DB0 of the telegram's m_data.
    static CProfileDocument::DataBytes DataBytes(const TelegramStructure::BasicTelegram& telegram);
    // A 4BS telegram with the learn bit (DB0 bit 3) clear.
    static bool IsTeachIn(const TelegramStructure::BasicTelegram& telegram,
                          const CProfileDocument::DataBytes& bytes);
    // The profile a teach-in names; nothing when the telegram leaves it out (DB0 bit 7
    // clear). Only meaningful for a telegram IsTeachIn accepts.
    static std::optional<SLearntProfile> Profile(const CProfileDocument::DataBytes& bytes);
};
