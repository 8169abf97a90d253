#pragma once

#include "linkwell/Types.h"

// Appends the device paths of the machine's serial ports to `ports`, sorted by name with
// numbers in numeric order (ttyS2 before ttyS10). Ports in use by another program are
// included. Entries already in `ports` stay as they are.
void AppendSerialPorts(CStringArray& ports);
