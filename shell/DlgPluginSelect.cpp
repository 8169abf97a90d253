#include "shell/DlgPluginSelect.h"

#include "shell/pluginhost/PluginManager.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

CPluginManager& Discovered(CPluginManager& manager) {
    manager.Discover();
    return manager;
}

} // namespace

CDlgPluginSelect::CDlgPluginSelect(CPluginManager& manager, QWidget* parent)
    : QDialog(parent), m_model(Discovered(manager)) {
    setObjectName(QStringLiteral("dialog%1").arg(RESOURCE_ID));
    setWindowTitle(QString::fromLatin1(CAPTION));

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("control%1").arg(IDC_PLUGIN_LIST));
    m_list->setModel(&m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setStretchLastSection(false);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("control%1").arg(IDOK));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(760, 300);
    m_list->setFocus();
}

std::array<int, CPluginListModel::COLUMN_COUNT> CDlgPluginSelect::ColumnWidths(int width) {
    const int w = width;
    return {w * 2 / 25, w * 4 / 20, w * 4 / 35, w * 4 / 30, 40, w * 13 / 20, w * 13 / 20};
}

void CDlgPluginSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Sized from the list's width once it is laid out, when the dialog is first shown.
    if (std::exchange(m_widthsSet, true))
        return;
    const auto widths = ColumnWidths(m_list->width());
    for (int column = 0; column < CPluginListModel::COLUMN_COUNT; ++column)
        m_list->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    m_list->setFocus();
}
