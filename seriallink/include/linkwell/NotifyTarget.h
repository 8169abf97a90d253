#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

// Receives the notifications of the receiving thread (a telegram was buffered, a telegram
// was dropped). PostMessage is called from the library's threads and must be thread-safe
// and return at once: queue the message for the owner's thread, never process it inline.
// The library never owns a target; the owner keeps it alive while it is registered.
class LINKWELL_EXPORT CNotifyTarget {
public:
    virtual ~CNotifyTarget();
    virtual void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
