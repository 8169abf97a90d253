/*
 * Reads profile data out of radio telegrams. The 32-bit data word is split into DB3 to DB0, and
 * the learn bit of DB0 tells a 4BS teach-in from data. A teach-in with the profile bit set has its
 * func, type and manufacturer unpacked from DB3 to DB1.
 */
#include "profiles/TeachIn.h"

namespace {

constexpr std::uint8_t LEARN_BIT = 0x08;   // DB0: 0 = teach-in, 1 = data
constexpr std::uint8_t PROFILE_BIT = 0x80; // DB0 of a teach-in: func, type and manufacturer given
constexpr BYTE ORG_4BS = 7;

} // namespace

bool CTeachIn::CarriesProfileData(const TelegramStructure::BasicTelegram& telegram) {
    return telegram.m_org == 5 || telegram.m_org == 6 || telegram.m_org == ORG_4BS;
}

CProfileDocument::DataBytes CTeachIn::DataBytes(const TelegramStructure::BasicTelegram& telegram) {
    const auto data = static_cast<std::uint32_t>(telegram.m_data);
    return {static_cast<std::uint8_t>(data >> 24), static_cast<std::uint8_t>(data >> 16),
            static_cast<std::uint8_t>(data >> 8), static_cast<std::uint8_t>(data)};
}

bool CTeachIn::IsTeachIn(const TelegramStructure::BasicTelegram& telegram,
                         const CProfileDocument::DataBytes& bytes) {
    return telegram.m_org == ORG_4BS && (bytes[3] & LEARN_BIT) == 0;
}

std::optional<SLearntProfile> CTeachIn::Profile(const CProfileDocument::DataBytes& bytes) {
    if ((bytes[3] & PROFILE_BIT) == 0)
        return std::nullopt;
    SLearntProfile profile;
    profile.org = ORG_4BS;
    // Func is the top 6 bits of DB3, type the low 2 bits of DB3 and the top 5 of DB2, manufacturer
    // the low 3 bits of DB2 and DB1. Example: DB3 0x08, DB2 0x28, DB1 0x0B give func 2, type 5 and
    // manufacturer 11.
    profile.func = bytes[0] >> 2;
    profile.type = (bytes[0] & 3) * 32 + (bytes[1] >> 3);
    profile.manufacturer = (bytes[1] & 7) * 256 + bytes[2];
    return profile;
}
