#pragma once
// The lines that mark a gap in receiving because the port went away and came back (adapter
// unplugged and plugged in again, module simulator restarted): one when it was lost, one
// when it was open again, both in the log window and the log file, and the status bar text
// meanwhile.

#include "linkwell/Types.h"

#include <string>
#include <string_view>

namespace monitor {

// Stateless.
class CPortGapText {
public:
    // "****** Port lost at : dd.mm.yyyy - hh:mm:ss,mmm (<port>), reconnecting ******\n"
    static std::string LostLine(const SYSTEMTIME& at, std::string_view port);
    // Without reconnection, where receiving ends with the loss:
    // "****** Port lost at : dd.mm.yyyy - hh:mm:ss,mmm (<port>), receiving ended ******\n"
    static std::string EndLine(const SYSTEMTIME& at, std::string_view port);
    // "****** Port back at : dd.mm.yyyy - hh:mm:ss,mmm (<port>), gap: s.mmm [s] ******\n";
    // the gap runs from `lostAt` to `at` in local time (never negative).
    static std::string BackLine(const SYSTEMTIME& lostAt, const SYSTEMTIME& at,
                                std::string_view port);
    // Status bar: "Port lost hh:mm:ss, reconnecting" and "Port back hh:mm:ss".
    static std::string LostStatus(const SYSTEMTIME& at);
    static std::string BackStatus(const SYSTEMTIME& at);
    // "dd.mm.yyyy - hh:mm:ss,mmm"
    static std::string Moment(const SYSTEMTIME& at);
};

} // namespace monitor
