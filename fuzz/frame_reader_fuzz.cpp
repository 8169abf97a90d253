// Feeds an arbitrary byte stream through the frame reader, as a module (or a noisy line)
// might deliver it, and checks that every telegram read stays inside its frame.

#include "FakeDevice.h"
#include "linkwell/TelegramReceiver.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFakeDevice device(0); // reads return at once with what is there
    device.Open("fuzz", nullptr);
    device.Feed(data, size);
    CTelegramReceiver receiver(&device);

    // Every read consumes at least one byte unless the stream is empty, so this ends.
    while (device.Pending() > 0) {
        TelegramStructure::BasicTelegram telegram;
        receiver.ReadTelegram(&telegram);
        if (telegram.m_length + 3 > TelegramStructure::SERIAL_TELEGRAM_SIZE + 4)
            std::abort();
        if (telegram.m_errorCode == 600 && telegram.m_kind == 4) {
            BYTE answer[29];
            BYTE count = 0;
            telegram.decapsulateRCT(answer, &count);
        }
        telegram.encapsulateTRT();
    }
    return 0;
}
