#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <array>
#include <string>
#include <vector>

namespace sending {

// The radio telegram of the free radio telegram editor: a type (RPS, 1BS, 4BS, CREC or
// 6DT) and nine byte fields for frame positions 4 to 12 (data, ID, status). The frame it
// previews is exactly the frame it sends. Not synchronised.
class CTrtFreeFrame {
public:
    static constexpr int kFieldCount = 9; // frame positions 4 .. 12
    static constexpr int kStatusField = 8;

    enum EType { RPS, T1BS, T4BS, CREC, T6DT };

    CTrtFreeFrame();

    // The type list, in order: "RPS", "1BS", "4BS", "CREC", "6DT".
    static const std::vector<std::string>& TypeNames();
    static BYTE Org(int type);
    // Labels of the fields of positions 4 to 11 for `type` (the status field keeps
    // "Status:").
    static std::array<std::string, kFieldCount - 1> Labels(int type);
    // Which of the nine fields the user may edit with `type`.
    static std::array<bool, kFieldCount> Editable(int type);

    // Opening: every field 0, type RPS, length 11.
    void Reset();
    // "&Clear edit boxes": the same, keeping the type.
    void Clear();
    // A type change: the ORG follows; RPS, 1BS and CREC clear Data Bytes 2 to 0.
    void SetType(int type);
    int Type() const { return m_type; }

    // Field k (0..8) holds frame position 4 + k.
    void SetField(int field, BYTE value);
    BYTE Field(int field) const;

    // Builds the frame from the fields (data and ID decoded, then encoded again with the
    // header, kind 3 and the checksum) and returns it; this is what is sent.
    const TelegramStructure::BasicTelegram& Build();
    // The built frame as "%02X " per byte.
    std::string Preview();

private:
    void ApplyHead();

    TelegramStructure::BasicTelegram m_telegram;
    int m_type = RPS;
};

} // namespace sending
