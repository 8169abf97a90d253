#pragma once

#include "monitor/StatusBar.h"

#include "linkwell/Types.h"

#include <QIcon>
#include <QStatusBar>
#include <QString>

#include <array>
#include <vector>

class QLabel;

// The status bar of the main window with the monitor's 21 parts: overflow flag icons, the
// receive error count, the fill level of the library's receive buffer, and the start and
// scheduled times of receiving, laid out from the monitor's part table (monitor/StatusBar.h).
// Parts are counted from 0; each has a fixed width (the last one takes the rest of the bar).
// Icon parts show an off or an on icon.
//
// Threads: the user-interface thread.
class CMonitorStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int PART_COUNT = 21;
    enum EPart : int {
        PART_FLAGS = 0,
        PART_ICON_STAT_OVERFLOW = 1,
        PART_ICON_LOG_WRITE_ERROR = 2,
        PART_ICON_EXCEL_OVERFLOW = 3,
        PART_ICON_RAW_OVERFLOW = 4,
        PART_ERRORS_TITLE = 6,
        PART_ERRORS = 7,
        PART_ICON_ERRORS = 8,
        PART_RBUF_TITLE = 10,
        PART_RBUF = 11,
        PART_START_TITLE = 13,
        PART_START_TIME = 14,
        PART_SCHEDULED_TITLE = 16,
        PART_SCHEDULED_TIME = 17,
    };
    static_assert(PART_COUNT == monitor::kStatusPartCount);
    // Right edges of parts 0 to 19 in pixels; part 20 takes the rest.
    static constexpr std::array<int, PART_COUNT - 1> RIGHT_EDGES = [] {
        std::array<int, PART_COUNT - 1> edges{};
        for (std::size_t part = 0; part < edges.size(); ++part)
            edges[part] = monitor::kStatusBarParts[part].rightEdge;
        return edges;
    }();
    static constexpr const char* NO_TIME = monitor::kNoTimeText;

    explicit CMonitorStatusBar(QWidget* parent = nullptr);

    // Writes the initial texts of the parts: "Flags:   ", "Errors:  " "0000000", "RBuf:  "
    // "0000" and the blank separators. With `withTimes` the start-time parts read
    // "StartTime:" and "ScheduledTime:" with NO_TIME; otherwise they are empty. Every icon
    // is switched off.
    void Rebuild(bool withTimes);

    // Both do nothing for a part that does not exist.
    void SetStatusText(int part, const QString& text);
    // Shows the on or off icon and redraws at once.
    void SetStatusIcon(int part, bool on);

    QString StatusText(int part) const;
    bool IsStatusIconOn(int part) const;
    static bool IsIconPart(int part);
    static bool HasBorder(int part);
    static QString PartToolTip(int part);
    // Width of a part as laid out for the original desktop font; -1 for the last part, which
    // stretches. A part is shown at least this wide, wider when its texts need it.
    static int PartWidth(int part);
    // The texts a part shows at most as wide as its first text (none for icon parts and
    // empty parts).
    static std::vector<QString> PartTexts(int part);
    QLabel* PartLabel(int part) const;

private:
    static int FittedWidth(int part, const QLabel& label);

    std::array<QLabel*, PART_COUNT> m_parts{};
    std::array<bool, PART_COUNT> m_iconOn{};
    QIcon m_iconOff;
    QIcon m_iconOnImage;
};
