#pragma once

#include "shell/PluginListModel.h"

#include <QDialog>

#include <array>

class CPluginManager;
class QPushButton;
class QTableView;

// The "Corvane Plugin Manager" dialog: when it opens, the manager discovers the plug-ins of
// the program's folder anew; the list shows one row per plug-in with a check box (see
// CPluginListModel for the check-box rule) and "OK" closes the dialog.
//
// The manager must outlive the dialog. Threads: the user-interface thread.
class CDlgPluginSelect : public QDialog {
    Q_OBJECT

public:
    static constexpr int RESOURCE_ID = 508;
    static constexpr int IDC_PLUGIN_LIST = 1002;
    static constexpr int IDOK = 1;
    static constexpr const char* CAPTION = "Corvane Plugin Manager";

    explicit CDlgPluginSelect(CPluginManager& manager, QWidget* parent = nullptr);

    QTableView& List() const { return *m_list; }
    CPluginListModel& Model() { return m_model; }
    QPushButton& OkButton() const { return *m_ok; }

    // The widths of the seven columns for a list `width` pixels wide.
    static std::array<int, CPluginListModel::COLUMN_COUNT> ColumnWidths(int width);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CPluginListModel m_model;
    QTableView* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_widthsSet = false;
};
