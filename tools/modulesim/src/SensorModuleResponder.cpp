#include "modulesim/SensorModuleResponder.h"

#include "modulesim/FrameBuilder.h"

#include "linkwell/BasicTelegram.h"

#include <algorithm>

namespace modulesim {

namespace {

// A command frame carries its code at 3 and nine data bytes before the checksum.
constexpr size_t COMMAND_FRAME_SIZE = 14;

} // namespace

SensorModuleResponder::SensorModuleResponder(SensorModuleState initial) : m_state(initial) {}

std::vector<std::vector<BYTE>> SensorModuleResponder::answer(const std::vector<BYTE>& frame) {
    if (frame.size() != COMMAND_FRAME_SIZE || (frame[2] >> 5) != TelegramStructure::KIND_TCT)
        return {};
    const BYTE code = frame[3];
    const std::vector<BYTE> data(frame.begin() + 4, frame.end() - 1);
    const auto confirmed = [] {
        return std::vector<std::vector<BYTE>>{buildAnswerFrame(sensor::ANSWER_WRITE_CONFIRMED, {})};
    };
    const auto failed = [] {
        return std::vector<std::vector<BYTE>>{buildAnswerFrame(sensor::ANSWER_WRITE_FAILED, {})};
    };

    switch (code) {
    case sensor::READ: {
        const DWORD maker = m_state.manufacturerCode;
        const DWORD chip = m_state.chipId;
        return {
            buildAnswerFrame(sensor::ANSWER_VERSION,
                             {m_state.version.begin(), m_state.version.end()}),
            buildAnswerFrame(sensor::ANSWER_IDENTITY,
                             {static_cast<BYTE>(maker >> 16), static_cast<BYTE>(maker >> 8),
                              static_cast<BYTE>(maker), 0, static_cast<BYTE>(chip >> 24),
                              static_cast<BYTE>(chip >> 16), static_cast<BYTE>(chip >> 8),
                              static_cast<BYTE>(chip)}),
            buildAnswerFrame(sensor::ANSWER_THRESHOLDS,
                             {m_state.thresholds[2], m_state.thresholds[1], m_state.thresholds[0]}),
        };
    }
    case sensor::WRITE_THRESHOLDS:
        if (!std::all_of(data.begin() + 3, data.end(), [](BYTE b) { return b == 0; }))
            return failed();
        m_state.thresholds = {data[2], data[1], data[0]};
        return confirmed();
    case sensor::WRITE_MANUFACTURER_CODE: {
        const DWORD maker = (DWORD{data[0]} << 16) | (DWORD{data[1]} << 8) | data[2];
        if (!std::equal(sensor::MANUFACTURER_CODE_GUARD.begin(),
                        sensor::MANUFACTURER_CODE_GUARD.end(), data.begin() + 3) ||
            maker > sensor::MAX_MANUFACTURER_CODE)
            return failed();
        m_state.manufacturerCode = maker;
        return confirmed();
    }
    default:
        return {};
    }
}

} // namespace modulesim
