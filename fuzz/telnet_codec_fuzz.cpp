// Feeds an arbitrary byte stream to both ends of the Telnet codec, as a serial-to-network
// server (or anything else listening on a port) might send it, split at the points the
// first bytes choose, and checks that the payload never grows beyond the input and that
// the payload survives a round trip through the other end.

#include "linkwell/TelnetCodec.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t step = static_cast<std::size_t>(data[0] % 17) + 1;
    ++data;
    --size;
    for (const auto role : {CTelnetCodec::Role::Client, CTelnetCodec::Role::Server}) {
        CTelnetCodec codec(role);
        codec.Start();
        std::vector<BYTE> payload;
        for (std::size_t at = 0; at < size; at += step) {
            const std::size_t n = size - at < step ? size - at : step;
            codec.Decode(data + at, n, payload);
            codec.TakeComPortMessages();
        }
        if (payload.size() > size)
            std::abort();
        std::vector<BYTE> wire;
        codec.TakeOutput(wire);

        // Whatever came out goes back in through a fresh peer unchanged.
        CTelnetCodec sender(CTelnetCodec::Role::Server);
        CTelnetCodec receiver(CTelnetCodec::Role::Client);
        sender.Encode(payload.data(), payload.size());
        wire.clear();
        sender.TakeOutput(wire);
        std::vector<BYTE> back;
        receiver.Decode(wire.data(), wire.size(), back);
        if (back != payload)
            std::abort();
    }
    return 0;
}
