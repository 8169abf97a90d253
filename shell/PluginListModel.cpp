/*
 * Shows the plug-in manager's entries as a table. Reload copies each entry's texts and name into
 * rows. The active state is not copied: every query looks the entry up by name, so the check box
 * follows the manager. Checking a box activates the plug-in through the manager, also by name.
 */
#include "shell/PluginListModel.h"

#include "shell/pluginhost/PluginManager.h"

namespace {

// Indexed by EColumn, so the order must match the enum.
const char* const kHeadings[CPluginListModel::COLUMN_COUNT] = {
    "Active", "Name", "Version", "Created", "Arch", "Description", "Path"};

// Passing the size converts the whole string without relying on its terminator.
QString FromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CPluginListModel::CPluginListModel(CPluginManager& manager, QObject* parent)
    : QAbstractTableModel(parent), m_manager(manager) {
    Reload();
}

void CPluginListModel::Reload() {
    // The rows are a snapshot; entries added or removed in the manager show only after the next
    // Reload.
    beginResetModel();
    m_rows.clear();
    for (const CPluginEntry& entry : m_manager.Entries()) {
        SRow row;
        row.name = entry.m_sName;
        // COL_ACTIVE gets no text, so that column shows only its check box and no tool tip.
        row.texts[COL_NAME] = FromStd(entry.m_sName);
        row.texts[COL_VERSION] = FromStd(entry.m_sVersion);
        row.texts[COL_CREATED] = FromStd(entry.m_sCreated);
        row.texts[COL_ARCH] = FromStd(entry.Arch());
        row.texts[COL_DESCRIPTION] = FromStd(entry.DescriptionText());
        row.texts[COL_PATH] = FromStd(entry.m_sPath);
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

int CPluginListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CPluginListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

bool CPluginListModel::IsActive(const SRow& row) const {
    // A name that is no longer found counts as inactive.
    const CPluginEntry* entry = m_manager.FindByName(row.name);
    return entry && entry->m_bActive;
}

QVariant CPluginListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= COLUMN_COUNT)
        return {};
    const SRow& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == COL_ACTIVE)
        return IsActive(row) ? Qt::Checked : Qt::Unchecked;
    // The tool tip shows a text the column is too narrow for.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        // The column is below COLUMN_COUNT here, checked at the top.
        const QString& text = row.texts[index.column()];
        return text.isEmpty() && role == Qt::ToolTipRole ? QVariant() : QVariant(text);
    }
    return {};
}

QVariant CPluginListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= COLUMN_COUNT)
        return {};
    return QString::fromLatin1(kHeadings[section]);
}

Qt::ItemFlags CPluginListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == COL_ACTIVE)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool CPluginListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != COL_ACTIVE || role != Qt::CheckStateRole ||
        index.row() >= rowCount())
        return false;
    const SRow& row = m_rows[static_cast<std::size_t>(index.row())];
    // An active plug-in stays active.
    if (IsActive(row) || value.toInt() != Qt::Checked)
        return false;
    if (!row.name.empty())
        m_manager.ActivateByName(row.name);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Reports whether the activation took. If it failed, the box stays unchecked, and dataChanged
    // has already told the view to read it again.
    return IsActive(row);
}
