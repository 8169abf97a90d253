#pragma once

#include "linkwell/Types.h"

#include <vector>

// Where the simulated radio module takes the frames it hands to the SPI master. A test
// pushes frames into a CQueuedFrameSource; a module simulator can implement this instead.
// Called from the thread that drives the simulated chip, under the module's lock: an
// implementation must be thread-safe and must not call back into the module or the chip.
class CSpiFrameSource {
public:
    CSpiFrameSource() = default;
    CSpiFrameSource(const CSpiFrameSource&) = delete;
    CSpiFrameSource& operator=(const CSpiFrameSource&) = delete;
    virtual ~CSpiFrameSource();

    // Moves the next frame (the bytes as on the wire) into `frame`; false when there is
    // none for now.
    virtual bool NextFrame(std::vector<BYTE>& frame) = 0;
};
