#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

class CPluginManager;

// The rows of the plug-in manager dialog: one per plug-in entry in list order, with the
// columns "Active" (a check box, set for an active plug-in), "Name", "Version", "Created",
// "Arch" (the architecture version from the description's prefix), "Description" (the rest of
// the description) and "Path".
//
// Checking the box of an inactive plug-in activates it at once; the box shows whether that
// succeeded. An active plug-in cannot be deactivated: clearing its box is refused.
//
// The manager must outlive the model. Threads: the user-interface thread.
class CPluginListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum EColumn : int {
        COL_ACTIVE,
        COL_NAME,
        COL_VERSION,
        COL_CREATED,
        COL_ARCH,
        COL_DESCRIPTION,
        COL_PATH,
        COLUMN_COUNT
    };

    explicit CPluginListModel(CPluginManager& manager, QObject* parent = nullptr);

    // Reads the manager's entries anew.
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check box of COL_ACTIVE: see the class comment.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct SRow {
        std::string name;
        QString texts[COLUMN_COUNT];
    };

    bool IsActive(const SRow& row) const;

    CPluginManager& m_manager;
    std::vector<SRow> m_rows;
};
