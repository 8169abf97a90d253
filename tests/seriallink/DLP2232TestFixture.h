#pragma once
// A CDLP2232Device wired to a simulated FT2232 on a virtual clock.

#include "DLP2232Device.h"
#include "ft2232sim/SimClock.h"
#include "ft2232sim/SimD2xxApi.h"
#include "ft2232sim/SimFt2232.h"
#include "ft2232sim/SimUsbBus.h"
#include "linkwell/ParamList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace dlptest {

using Bytes = std::vector<BYTE>;

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Engine commands as the back end is expected to write them.
inline Bytes Low(BYTE value, BYTE direction) {
    return {0x80, value, direction};
}
inline Bytes High(BYTE value, BYTE direction) {
    return {0x82, value, direction};
}

// With negative chip select (the default) ADBUS3 is low while selected.
inline const Bytes kSelect = Low(0x20, 0x7B);
inline const Bytes kDeselect = Low(0x28, 0x7B);

// A 14-byte radio frame with a correct checksum.
inline Bytes RadioFrame(BYTE first) {
    Bytes frame{0xA5, 0x5A, 0x0B, 0x05, first, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x30};
    unsigned sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i) {
        sum += frame[i];
    }
    frame.push_back(static_cast<BYTE>(sum));
    return frame;
}

inline constexpr const char* kSerial = "FT5X1Q";
inline constexpr const char* kPort = "FT5X1QA";

class DLP2232Fixture : public testing::Test {
protected:
    DLP2232Fixture()
        : clock(std::make_shared<CSimClock>()), bus(std::make_shared<CSimUsbBus>()),
          chip(bus->AddFt2232(kSerial, clock)), device(std::make_unique<CSimD2xxApi>(bus), clock) {
        device.EnumParam(&params);
    }

    // Opens the device and forgets what Open wrote, so that tests see only their own bytes.
    void OpenDevice() {
        ASSERT_TRUE(device.Open(kPort, &params)) << device.GetError();
        chip->ClearWrittenBytes();
        bus->ClearCalls();
    }

    // Number of driver calls of one kind since the last ClearCalls.
    std::size_t CountCalls(CSimUsbBus::Call call) const {
        std::size_t count = 0;
        for (const CSimUsbBus::CallRecord& record : bus->Calls()) {
            count += record.call == call ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<CSimClock> clock;
    std::shared_ptr<CSimUsbBus> bus;
    std::shared_ptr<CSimFt2232> chip;
    CDLP2232Device device;
    CParamList params;
};

} // namespace dlptest
