#include "monitor/ui/LogList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using TelegramStructure::BasicTelegram;

namespace {

QString Format(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return QString::fromLatin1(text);
}

QString TypeCell(int kind) {
    switch (kind) {
    case TelegramStructure::KIND_TRT:
        return QStringLiteral("TRT");
    case TelegramStructure::KIND_RCT:
        return QStringLiteral("RCT");
    case TelegramStructure::KIND_TCT:
    case TelegramStructure::KIND_AIR:
        return QStringLiteral("TCT");
    default:
        return QStringLiteral("RRT");
    }
}

QString DataCell(const BasicTelegram& telegram) {
    if (telegram.m_dataCount == 0)
        return Format("0x%08X", static_cast<unsigned>(telegram.m_data & 0xFFFFFFFF));
    QString text = QStringLiteral("0x");
    const std::size_t count =
        std::min<std::size_t>(telegram.m_dataCount, telegram.m_dataBytes.size());
    for (std::size_t i = 0; i < count; ++i)
        text += Format("%02X", static_cast<unsigned>(telegram.m_dataBytes[i]));
    return text;
}

} // namespace

const std::array<CLogList::SColumn, CLogList::NAMED_COLUMNS>& CLogList::NamedColumns() {
    static const std::array<SColumn, NAMED_COLUMNS> columns{{
        {"Nr.", "Number of telegrams"},
        {"Type", "Telegram type: RRT - received from air, RCT - received from transmitter, TRT - "
                 "sent telegram to air, TCT - sent telegram to transmitter"},
        {"Choice (hex)", "Choice Index (calculated from RPS STATUS and CHOICE byte)"},
        {"ProdType", "Type and product name of the telegram calculated from CHOICE INDEX, STATUS "
                     "BYTE, DATA BYTE. Sign # showes that the telegram is repeated"},
        {"Data (hex)", "Data bytes (0-3)"},
        {"ID (hex)", "ID bytes (0-3)"},
        {"DifTime [s]", "Time difference between the last two telegram with the same ID and "
                        "CHOICE INDEX [s]"},
        {"NumOfSubTel", "ZPK Spec.: Number of subtelegrams"},
        {"Time", "Time"},
        {"Date", "Date"},
        {"Status (hex)", "Status byte (RESERVED|RP_COUNTER)"},
        {"MeanTimeDif [s]", "Mean value of the receiving time differences between this and the "
                            "last received telegram with the same ID and CHOICE INDEX [s]"},
        {"Deviation", "Standard Deviation of the receiving time differences between the "
                      "telegrams with the same ID and CHOICE INDEX"},
    }};
    return columns;
}

CLogList::CLogList(int lineLimit) {
    for (const SColumn& column : NamedColumns())
        m_model.InsertColumn(-1, QString::fromLatin1(column.title),
                             QString::fromLatin1(column.toolTip));
    for (int byte = 0; byte < RAW_COLUMNS; ++byte)
        m_model.InsertColumn(-1, QStringLiteral("B-%1").arg(byte),
                             QStringLiteral("Raw frame byte %1").arg(byte));
    m_model.SetLineLimit(lineLimit);
}

QString CLogList::NextNumber() {
    m_lineCounter += 1;
    return Format("%.0f", m_lineCounter);
}

int CLogList::AddLogLine(const std::vector<std::string>& texts, DWORD colour) {
    const int n = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(m_model.ColumnCount()), texts.size()));
    if (n == 0)
        return 0;
    if (colour == 0)
        colour = std::fmod(m_lineCounter, 2.0) == 0.0 ? COLOUR_WHITE : COLOUR_YELLOW;
    const int row = m_model.AppendLine(NextNumber(), colour);
    std::vector<QString> cells;
    cells.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i < n; ++i)
        cells.push_back(QString::fromStdString(texts[static_cast<std::size_t>(i)]));
    m_model.SetItemTexts(row, 1, cells);
    return n;
}

int CLogList::AddLogColumn(const std::string& heading, const std::string& toolTip) {
    const int column = m_firstByteColumn;
    ++m_firstByteColumn;
    ++m_lastColumn;
    m_model.InsertColumn(column, QString::fromStdString(heading), QString::fromStdString(toolTip),
                         Qt::AlignCenter);
    m_model.SetColumnEditable(column, false);
    return column;
}

void CLogList::AddInfoLine(std::string_view text) {
    const int row = m_model.AppendLine(QString(), COLOUR_INFO);
    m_model.SetItemText(row, COL_TYPE, QStringLiteral("INFO"));
    m_model.SetItemText(row, COL_PRODTYPE,
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void CLogList::AddTelegramLine(const BasicTelegram& telegram) {
    m_lastColour = m_lastColour != COLOUR_WHITE ? COLOUR_WHITE : COLOUR_YELLOW;
    const int row = m_model.AppendLine(NextNumber(), m_lastColour);
    const SYSTEMTIME& t = telegram.m_time;
    std::vector<QString> named(NAMED_COLUMNS);
    named[COL_TYPE] = TypeCell(telegram.m_kind);
    named[COL_CHOICE] = Format("0x%X", static_cast<unsigned>(telegram.m_org));
    named[COL_PRODTYPE] = QString::fromStdString(telegram.m_typeName);
    named[COL_DATA] = DataCell(telegram);
    named[COL_ID] = Format("0x%X", static_cast<unsigned>(telegram.m_id));
    named[COL_TIME] = Format("%02d:%02d:%02d.%03d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    named[COL_DATE] = Format("%02d.%02d.%02d", t.wDay, t.wMonth, t.wYear);
    named[COL_STATUS] = Format("0x%02X", static_cast<unsigned>(telegram.m_status));
    named.erase(named.begin()); // column 0 holds the number already
    m_model.SetItemTexts(row, 1, named);

    const int frameBytes = std::min({static_cast<int>(telegram.m_length) + 3, RAW_COLUMNS,
                                     TelegramStructure::SERIAL_TELEGRAM_SIZE});
    std::vector<QString> raw;
    for (int i = 0; i < frameBytes; ++i)
        raw.push_back(Format("0x%02X", static_cast<unsigned>(telegram.m_serialTelegram[i])));
    m_model.SetItemTexts(row, m_firstByteColumn, raw);
}

void CLogList::ClearLines() {
    m_model.Clear();
}

void CLogList::ClearLogWindow() {
    m_model.Clear();
    m_lineCounter = 0;
}

bool CLogList::ShowsSentTelegram(int kind, bool showTRT, bool showTCT) {
    switch (kind) {
    case TelegramStructure::KIND_TRT:
        return showTRT;
    case TelegramStructure::KIND_TCT:
        return showTCT;
    case TelegramStructure::KIND_AIR:
        return true;
    default:
        return false;
    }
}

std::vector<std::pair<int, int>> CLogList::ModuleTypeWidths(bool subtelegrams) const {
    std::vector<std::pair<int, int>> widths{{COL_NUMSUBTEL, subtelegrams ? 20 : 0}};
    if (subtelegrams)
        for (int byte = 14; byte <= 17; ++byte)
            widths.emplace_back(m_firstByteColumn + byte, 20);
    return widths;
}

std::vector<QString> CLogList::RawCells(int line) const {
    std::vector<QString> cells;
    for (int column = m_firstByteColumn; column <= m_lastColumn; ++column) {
        QString text = m_model.ItemText(line, column);
        if (!text.isEmpty())
            cells.push_back(std::move(text));
    }
    return cells;
}

QString CLogList::CopyTextCsl(int line) const {
    const std::vector<QString> cells = RawCells(line);
    QString text = QString::number(cells.size()) + QLatin1Char(',');
    for (const QString& cell : cells)
        text += cell + QLatin1Char(',');
    return text;
}

QString CLogList::CopyTextTerm(int line) const {
    QString text;
    for (const QString& cell : RawCells(line))
        text += QLatin1Char('$') + (cell.startsWith(QLatin1String("0x")) ? cell.mid(2) : cell);
    return text;
}

QString CLogList::CopyTextRaw(int line) const {
    QString text;
    for (const QString& cell : RawCells(line))
        text += cell + QLatin1Char(' ');
    return text;
}

int CLogList::FilterColumnOf(int logColumn) {
    switch (logColumn) {
    case COL_DATA:
        return 1;
    case COL_ID:
        return 2;
    case COL_CHOICE:
        return 3;
    case COL_STATUS:
        return 4;
    default:
        return 0;
    }
}
