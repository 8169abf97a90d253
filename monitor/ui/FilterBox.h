#pragma once

#include "monitor/FilterTable.h"
#include "monitor/MonitorDialogs.h"
#include "monitor/ui/LogListModel.h"

#include <QGroupBox>

#include <string>

class CLogListView;
class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;

// The "Filter" box of the monitor form: Allow/Block, "Enable Filter", the filter list with its
// 100 editable lines, "Save filter", "Load filter" and "&Delete all". Every rule lives in
// CFilterTable and CFilterFile; the box forwards the user's actions and then shows the table's
// cells and the check box state again.
//
// Threads: the user-interface thread. The table, the dialogs and the folder string (the
// setting that remembers the filter folder) must outlive the box.
class CFilterBox : public QGroupBox {
    Q_OBJECT

public:
    CFilterBox(monitor::CFilterTable& table, monitor::IMonitorDialogs& dialogs,
               std::string& filterFolder, QWidget* parent = nullptr);

    QRadioButton* AllowButton() const { return m_allow; }
    QRadioButton* BlockButton() const { return m_block; }
    QCheckBox* EnableButton() const { return m_enable; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* LoadButton() const { return m_load; }
    QPushButton* DeleteAllButton() const { return m_deleteAll; }
    CLogListView* ListView() const { return m_view; }
    CLogListModel& Model() { return m_model; }

    // "Add to filter:" of the log list: `text` into the first free cell of `column` (1 Data,
    // 2 ID, 3 Choice, 4 Status). False when refused or the column is full.
    bool AddFromLog(int column, const std::string& text);
    // The filter description for the log file footer.
    std::string DescribeForLog() const { return m_table.DescribeForLog(); }
    // Shows the table's cells, mode and check box state.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditEnded(int line, int column, const std::optional<QString>& text);

    monitor::CFilterTable& m_table;
    monitor::IMonitorDialogs& m_dialogs;
    std::string& m_filterFolder;
    CLogListModel m_model;
    CLogListView* m_view = nullptr;
    QRadioButton* m_allow = nullptr;
    QRadioButton* m_block = nullptr;
    QCheckBox* m_enable = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_deleteAll = nullptr;
    bool m_refreshing = false;
};
