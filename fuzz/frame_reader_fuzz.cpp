// Feeds an arbitrary byte stream through the frame reader, as a module (or a noisy line)
// might deliver it, and checks that every telegram read stays inside its frame.

#include "FakeDevice.h"
#include "TelegramReceiver.h"

#include <cstdlib>

namespace {

using TelegramStructure::BasicTelegram;
using TelegramStructure::SERIAL_TELEGRAM_SIZE;

// A frame read whole: A5 5A, the header (kind, L), the ORG at position 3, the body and
// the checksum at position L+2, L+3 bytes in all, which must fit the frame bytes.
constexpr int kOrgPosition = 3;
constexpr int kBodyStart = kOrgPosition + 1;

int ChecksumPosition(const BasicTelegram& t) {
    return t.m_length + 2;
}

// Data bytes of an unknown ORG and command answers lie in the body, before the checksum.
// (A frame with L = 1 has no body: its checksum is the ORG's position.)
bool BodyInsideFrame(int offset, int count, const BasicTelegram& t) {
    return count == 0 || (offset >= kBodyStart && offset + count <= ChecksumPosition(t));
}

bool WholeFrameInside(const BasicTelegram& t) {
    const BYTE* frame = t.m_serialTelegram;
    if (frame[0] != TelegramStructure::SYNC_BYTE1 || frame[1] != TelegramStructure::SYNC_BYTE2)
        return false;
    // m_length is the L of the header: every body byte announced was read.
    if (t.m_length == 0 || t.m_length != (frame[2] & 0x1F))
        return false;
    if (t.m_length + 3 > SERIAL_TELEGRAM_SIZE)
        return false;
    if (t.m_dataCount > 0 && (t.m_dataBytes.size() != t.m_dataCount ||
                              !BodyInsideFrame(t.m_dataOffset, t.m_dataCount, t)))
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFakeDevice device(0); // reads return at once with what is there
    device.Open("fuzz", nullptr);
    device.Feed(data, size);
    CTelegramReceiver receiver(&device);

    // Every read consumes at least one byte unless the stream is empty, so this ends.
    while (device.Pending() > 0) {
        BasicTelegram telegram;
        receiver.ReadTelegram(&telegram);
        if (telegram.m_errorCode == TelegramStructure::RESULT_OK) {
            if (!WholeFrameInside(telegram))
                std::abort();
        } else if (telegram.m_length > SERIAL_TELEGRAM_SIZE) {
            // A broken frame's m_length counts bytes of the frame (header, or L + 4 for a
            // short body), never more than it holds.
            std::abort();
        }
        if (telegram.m_errorCode == TelegramStructure::RESULT_OK &&
            telegram.m_kind == TelegramStructure::KIND_RCT) {
            BYTE answer[29];
            BYTE count = 0;
            telegram.decapsulateRCT(answer, &count);
            if (count > sizeof answer || !BodyInsideFrame(kBodyStart, count, telegram))
                std::abort();
        }
        telegram.encapsulateTRT();
    }
    return 0;
}
