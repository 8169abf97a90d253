#pragma once
// What the benchmarks of the monitor window share: a message service that only prints,
// the settings of a window that logs into a scratch folder, and percentiles of samples.

#include "messagebox/MessageService.h"
#include "monitor/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace windowbench {

// Prints every message instead of showing a box, and answers as the box would by default.
class SilentMessages final : public CMessageService {
public:
    EMessageAnswer Show(const SMessage& message) override {
        std::fprintf(stderr, "message: %s\n", message.text.c_str());
        return DefaultAnswer(message);
    }
};

// A text log file in `folder`, both lists scrolling along as a user watching live has them.
inline void UseScratchFolder(CSettingsStore& settings, const std::filesystem::path& folder) {
    settings.m_sLogFilePath = folder.string() + "/";
    settings.m_bFileExcel = 0;
    settings.m_bAutoscrollLog = 1;
    settings.m_bAutoscrollStat = 1;
}

// The sample at fraction `p` (0..1) of the sorted values, rounded to the nearest; 0 when empty.
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace windowbench
