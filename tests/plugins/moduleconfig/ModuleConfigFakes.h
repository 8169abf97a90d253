#pragma once
// A stand-in for the module object, and answer telegrams as the receiving thread hands them
// over, for the tests of the configuration logic and window.

#include "plugins/moduleconfig/ModuleSender.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <algorithm>
#include <array>
#include <vector>

// Records every telegram it is given; answers `result` (0: the link refuses).
class CFakeModuleSender : public CModuleSender {
public:
    struct SSent {
        BYTE code;
        std::vector<BYTE> bytes; // the nine bytes after the code
        int log;
    };

    int SendTelegram(TelegramStructure::BasicTelegram* telegram, int log) override {
        const BYTE* frame = telegram->m_serialTelegram;
        sent.push_back(
            {frame[3], std::vector<BYTE>(frame + 4, frame + 3 + telegram->m_length - 1), log});
        return result;
    }

    int result = 1;
    std::vector<SSent> sent;
};

// A command answer (kind 4) as received: the code, DB3..DB0, the four ID bytes.
inline TelegramStructure::BasicTelegram AnswerTelegram(BYTE code, std::array<BYTE, 4> db = {},
                                                       std::array<BYTE, 4> id = {}) {
    TelegramStructure::BasicTelegram t;
    BYTE* f = t.m_serialTelegram;
    f[0] = TelegramStructure::SYNC_BYTE1;
    f[1] = TelegramStructure::SYNC_BYTE2;
    f[2] = static_cast<BYTE>((TelegramStructure::KIND_RCT << 5) | 11);
    f[3] = code;
    std::copy(db.begin(), db.end(), f + 4);
    std::copy(id.begin(), id.end(), f + 8);
    f[12] = 0;
    t.m_length = 11;
    t.checksum(&f[13]);
    t.m_kind = TelegramStructure::KIND_RCT;
    return t;
}
