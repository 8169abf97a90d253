/*
 * Describes each log-list column for width sizing (key, design width, sample texts) and moves the
 * user's widths between the position-ordered settings block and the key-based width table. Base
 * builds each column from kLogListColumns, kNamedSamples and the design defaults, and FromBlock
 * and ToBlock find each position's key through Base. AdoptBlock fills the table from the block
 * only while the table is empty; UpdateBlock rewrites the block from the table.
 */
#include "monitor/LogColumnLayout.h"

#include <array>
#include <string>
#include <vector>

namespace monitor {

namespace {

// The widest texts each named column shows for radio telegrams and its other usual lines
// (command names and error messages may be longer: "Autofit" shows them).
const std::array<std::vector<std::string_view>, kLogNamedColumnCount> kNamedSamples{{
    {"999999", "error"},                                                 // Nr.
    {"RRT", "RCT", "TRT", "TCT", "INFO", "ERROR"},                       // Type
    {"0xFF"},                                                            // Choice (hex)
    {"U2S-WHG40#", "T2S-KBX62#", "1BS-DQS50#", "4BS-SNV7x#", "UNKNOWN"}, // ProdType
    {"0xFFFFFFFF"},                                                      // Data (hex)
    {"0xFFFFFFFF"},                                                      // ID (hex)
    {"9999.999"},                                                        // DifTime [s]
    {"999"},                                                             // NumOfSubTel
    {"99:99:99.999"},                                                    // Time
    {"99.99.9999"},                                                      // Date
    {"0xFF"},                                                            // Status (hex)
    {"9999.999", "-1.000"},                                              // MeanTimeDif [s]
    {"9999.999", "-1.000"},                                              // Deviation
}};

constexpr int kReceiverDesignWidth = 60;

} // namespace

ColumnSizing CLogColumnLayout::Base(int position) {
    ColumnSizing column;
    // A position outside the base layout gets a default-constructed ColumnSizing.
    if (position < 0 || position >= BASE_COLUMNS)
        return column;
    column.width = CSettingsStore::DefaultLogColWidths()[static_cast<std::size_t>(position)];
    // Entry i of kNamedSamples belongs to column i of kLogListColumns, so both lists must keep the
    // same order.
    if (position < kLogNamedColumnCount) {
        column.key = kLogListColumns[static_cast<std::size_t>(position)].title;
        column.samples = kNamedSamples[static_cast<std::size_t>(position)];
    } else {
        // Raw-byte columns follow the named ones: position kLogNamedColumnCount is "B-0", the next
        // one "B-1", and so on.
        column.key = "B-" + std::to_string(position - kLogNamedColumnCount);
        column.samples = {"0xFF"};
    }
    return column;
}

ColumnSizing CLogColumnLayout::Receiver() {
    return ColumnSizing{"Receiver", kReceiverDesignWidth, false, {"floor-12"}};
}

ColumnSizing CLogColumnLayout::Plugin(std::string_view heading, int width) {
    return ColumnSizing{CColumnWidthTable::PluginKey(heading), width, true, {}};
}

CColumnWidthTable CLogColumnLayout::FromBlock(const CSettingsStore::ColumnWidths& block,
                                              const CColumnWidthScaler& scaler) {
    CColumnWidthTable table;
    const CSettingsStore::ColumnWidths& design = CSettingsStore::DefaultLogColWidths();
    for (int position = 0; position < BASE_COLUMNS; ++position) {
        const auto index = static_cast<std::size_t>(position);
        const int width = block[index];
        // Example: for a design width of 60 that the scaler turns into 75, a block value of 60 or
        // 75 is skipped, while 90 is kept under the column's key; only widths the user changed
        // enter the table.
        if (width != design[index] && width != scaler.Scale(design[index]))
            table.Set(Base(position).key, width);
    }
    return table;
}

CSettingsStore::ColumnWidths CLogColumnLayout::ToBlock(const CColumnWidthTable& table) {
    // Starting from the defaults gives every position without a key in the table its design width.
    CSettingsStore::ColumnWidths block = CSettingsStore::DefaultLogColWidths();
    for (int position = 0; position < BASE_COLUMNS; ++position)
        if (const auto width = table.Find(Base(position).key))
            block[static_cast<std::size_t>(position)] = *width;
    return block;
}

void CLogColumnLayout::AdoptBlock(CSettingsStore& settings, const CColumnWidthScaler& scaler) {
    // A table that already holds widths by key wins; the block is read only while the table is
    // empty.
    if (settings.m_LogColumnWidths.Empty())
        settings.m_LogColumnWidths = FromBlock(settings.m_LogColWidth, scaler);
}

void CLogColumnLayout::UpdateBlock(CSettingsStore& settings) {
    settings.m_LogColWidth = ToBlock(settings.m_LogColumnWidths);
}

} // namespace monitor
