#pragma once

#include "linkwell/RPS_telegram.h"
#include "linkwell/Types.h"

#include <optional>
#include <string_view>

namespace sending {

// The four positions of the window handle, in degrees.
enum class EHandlePosition { Deg0, Deg90, Deg180, Deg270 };

// The switch telegram of the window handle (RPS, product type WHG40). Stateless.
class CWindowHandleTelegram {
public:
    // 0xD, 0xC, 0xF, 0xE: the code shown in "Data:"; DATA_BYTE3 carries it in its upper
    // four bits.
    static BYTE Code(EHandlePosition position);
    // "0", "90", "180" or "270" exactly; anything else gives nothing.
    static std::optional<EHandlePosition> FromText(std::string_view text);

    // Clears `telegram` and frames the position (kind 3, status 0x20).
    static BOOL Build(EHandlePosition position, DWORD senderId,
                      TelegramStructure::RPS_telegram& telegram);

    static constexpr DWORD kDefaultSenderId = 0x0010036A;
};

} // namespace sending
