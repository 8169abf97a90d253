#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

// Receives the notifications of the receiving thread (a telegram was buffered, a telegram
// was dropped). PostMessage is called from the library's threads and must be thread-safe
// and return at once: queue the message for the owner's thread, never process it inline.
// The library never owns a target; the owner keeps it alive while it is registered.
//
// The messages and their numbers are the caller's choice at CLinkwell::StartReceivingTelegrams
// (the telegram message, the error message with wParam 607 per dropped telegram) and
// CLinkwell::SetAutoReconnect (the link message, wParam an ELinkState).
class LINKWELL_EXPORT CNotifyTarget {
public:
    virtual ~CNotifyTarget();
    virtual void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// How the receiving thread announces the telegrams it puts into the buffer (chosen with
// CLinkwell::SetTelegramNotice before StartReceivingTelegrams).
enum class ETelegramNotice {
    // The telegram message once per telegram put into the buffer, after it was put there.
    // For a caller that takes one telegram per message. The default.
    EachTelegram,
    // The telegram message at most once per batch: the thread hands the telegrams of one
    // device read to the buffer together and posts one message after such a hand-over,
    // none when the whole batch was dropped, and none at all when the telegram message
    // number is 0. For a caller that empties the buffer on its own timer and wants the
    // message only as a wake-up; it costs the thread one post per read instead of one per
    // telegram. Dropped telegrams are still reported one by one.
    EachBatch,
};

// wParam of the link message (CLinkwell::SetAutoReconnect); its lParam is the moment in
// milliseconds since 1970-01-01 00:00 UTC.
enum ELinkState : WPARAM {
    LINK_LOST = 0, // the port went away; tries to reopen it follow
    LINK_BACK = 1, // the port is open again and receiving goes on
};
