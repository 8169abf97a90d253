#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace sending {

// Where the free command editor puts the label and the field of one frame position, in
// pixels from the dialog's top left corner.
struct SByteFieldGeometry {
    int labelLeft = 0;
    int labelRight = 0;
    int fieldLeft = 0;
    int fieldRight = 0;
    int top = 0;
    int height = 0;
};

// The command frame of the free command editor, edited byte by byte: the two sync bytes,
// the header (kind 5 and the length), the ORG, the parameters and the checksum. The frame
// holds `Length()` bytes, 5 to 22. Not synchronised.
class CTctFreeFrame {
public:
    static constexpr int kMinLength = 5;
    static constexpr int kMaxLength = 22;
    static constexpr int kInitialLength = 13; // selected in the length list at opening
    // Background of the read-only fields (sync bytes, header, checksum), 0x00BBGGRR.
    static constexpr DWORD kReadOnlyColour = 0xD6CBAE;

    CTctFreeFrame();

    int Length() const { return m_length; }
    BYTE Byte(int position) const;
    std::vector<BYTE> Bytes() const;

    // A new length from the length list: the old checksum position is cleared, the header
    // follows the length and the checksum is recomputed. Clamped to 5..22.
    void SetLength(int length);
    // A saved entry's bytes: they fill the frame from position 0 and their count becomes
    // the length (clamped to 5..22: missing bytes are 0, extra bytes are dropped); the
    // header and the checksum are then made to fit.
    void Load(const std::vector<BYTE>& bytes);
    // Stores what the fields show (position i from values[i]); positions past the length
    // are ignored.
    void SetBytes(const std::vector<BYTE>& values);
    void SetByte(int position, BYTE value);
    // Low 8 bits of the sum of the header up to the byte before the checksum.
    void RecomputeChecksum();
    // "C&lear Bytes": the ORG, the parameters and the checksum position become 0.
    void ClearBytes();

    // "-> Clipboard": "0x%02X\n" for every byte.
    std::string ClipboardText() const;
    // "<- Clipboard": see the dialog's description. Lines 3 up to the last position are
    // taken; lines past the frame are dropped, the length stays. The checksum is
    // recomputed.
    void ImportClipboard(std::string_view text);

    // The telegram to send: the frame exactly as edited, kind 5, type name "TCT", the ORG
    // from position 3.
    TelegramStructure::BasicTelegram Telegram() const;

    static std::string Label(int position, int length);
    static bool IsReadOnly(int position, int length);
    static SByteFieldGeometry Geometry(int position);

private:
    void ApplyHeader();

    TelegramStructure::BasicTelegram m_frame;
    int m_length = kInitialLength;
};

} // namespace sending
