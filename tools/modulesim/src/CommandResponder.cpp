/*
 * Answers command frames the way the module would. answer filters out everything but command
 * frames and splits off the code and data. execute then builds the reply with buildAnswerFrame
 * while reading and changing the ModuleState it holds, so a setting made by one command shows in
 * later reads. Codes that execute does not handle get no reply at all.
 */
#include "modulesim/CommandResponder.h"

#include "modulesim/FrameBuilder.h"

#include "linkwell/BasicTelegram.h"

namespace modulesim {

namespace {

// Most significant byte first: 0x12345678 gives 12 34 56 78.
std::vector<BYTE> bigEndian32(DWORD v) {
    return {static_cast<BYTE>(v >> 24), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8),
            static_cast<BYTE>(v)};
}

} // namespace

CommandResponder::CommandResponder(ModuleState initial) : m_state(initial) {}

// A command frame needs sync, header, code and checksum, so at least five bytes. The checksum is
// neither checked nor used here, and a five-byte frame gives empty data.
std::optional<std::vector<BYTE>> CommandResponder::answer(const std::vector<BYTE>& frame) {
    if (frame.size() < 5 || (frame[2] >> 5) != TelegramStructure::KIND_TCT)
        return std::nullopt;
    const BYTE code = frame[3];
    // Data bytes run from position 4 to the byte before the checksum.
    const std::vector<BYTE> data(frame.begin() + 4, frame.end() - 1);
    bool answered = true;
    std::vector<BYTE> reply = execute(code, data, answered);
    if (!answered)
        return std::nullopt;
    return reply;
}

std::vector<BYTE> CommandResponder::execute(BYTE code, const std::vector<BYTE>& data,
                                            bool& answered) {
    // at reads 0 past the end of data; every use below follows a length check.
    auto at = [&data](size_t i) -> BYTE { return i < data.size() ? data[i] : 0; };
    auto ok = [] { return buildAnswerFrame(answer::OK, {}); };
    auto refused = [] { return buildAnswerFrame(answer::ERR, {}); };

    switch (code) {
    case command::RD_IDBASE:
        return buildAnswerFrame(answer::IDBASE, bigEndian32(m_state.baseId));
    case command::RD_SYS_SW_VERSION:
        return buildAnswerFrame(answer::SW_VERSION,
                                {m_state.softwareVersion.begin(), m_state.softwareVersion.end()});
    case command::RD_RX_SENSITIVITY:
        return buildAnswerFrame(answer::RX_SENSITIVITY, {m_state.sensitivity});
    case command::RD_SYS_SERIAL_SPEED:
        return buildAnswerFrame(answer::SERIAL_SPEED, {SERIAL_SPEED_9600});
    case command::RD_DB_ERROR_STATISTICS:
        return buildAnswerFrame(answer::ERROR_STATISTICS, {});
    case command::RD_MODEM_STATUS:
        return buildAnswerFrame(answer::MODEM_STATUS, {static_cast<BYTE>(m_state.modemOn ? 1 : 0),
                                                       static_cast<BYTE>(m_state.modemId >> 8),
                                                       static_cast<BYTE>(m_state.modemId)});

    case command::SET_IDBASE:
        if (data.size() < 4)
            return refused();
        // Data bytes come most significant first, the reverse of bigEndian32: 12 34 56 78 sets
        // 0x12345678, and RD_IDBASE returns that from then on.
        m_state.baseId = (DWORD{at(0)} << 24) | (DWORD{at(1)} << 16) | (DWORD{at(2)} << 8) | at(3);
        return ok();
    case command::SET_RX_SENSITIVITY:
        // Only 0 and 1 are accepted as sensitivity values.
        if (data.empty() || at(0) > 1)
            return refused();
        m_state.sensitivity = at(0);
        return ok();
    case command::MODEM_ON:
        if (data.size() < 2)
            return refused();
        m_state.modemOn = true;
        // The modem ID is built from two data bytes, high byte first: 01 02 gives 0x0102.
        // RD_MODEM_STATUS returns it in the same order.
        m_state.modemId = static_cast<WORD>((at(0) << 8) | at(1));
        return ok();
    case command::MODEM_OFF:
        m_state.modemOn = false;
        return ok();

    // These are acknowledged without any change to the state.
    case command::WR_BOOTLOADER_START:
    case command::SLEEP:
    case command::RESET:
    case command::WR_DB_RESET_STATISTICS:
    case command::WR_DB_TRACE_ON:
    case command::WR_DB_TRACE_OFF:
    case command::WR_TEST:
    case command::WAKE:
        return ok();

    // Unhandled codes, including the memory read and write commands, get no reply rather than an
    // ERR frame.
    default:
        answered = false;
        return {};
    }
}

} // namespace modulesim
