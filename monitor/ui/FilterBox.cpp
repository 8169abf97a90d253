/*
 * Builds the filter group box and keeps it in step with a CFilterTable. Each user action goes to
 * the table first: the mode buttons, the enable check box, a cell edit, the Delete key, "Delete
 * all" and "Load filter". Refresh then copies the table's cells and button states back into the
 * list model. Refresh runs with m_refreshing set, so the toggled handlers ignore the check changes
 * it makes itself and only the user's clicks change the table.
 */
#include "monitor/ui/FilterBox.h"

#include "monitor/FilterFile.h"
#include "monitor/ui/LogListView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

CFilterBox::CFilterBox(monitor::CFilterTable& table, monitor::IMonitorDialogs& dialogs,
                       std::string& filterFolder, QWidget* parent)
    : QGroupBox(QStringLiteral("Filter"), parent), m_table(table), m_dialogs(dialogs),
      m_filterFolder(filterFolder) {
    auto* layout = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    m_allow = new QRadioButton(QStringLiteral("Allow"), this);
    m_block = new QRadioButton(QStringLiteral("Block"), this);
    m_enable = new QCheckBox(QStringLiteral("Enable Filter"), this);
    modeRow->addWidget(m_allow);
    modeRow->addWidget(m_block);
    modeRow->addStretch(1);
    modeRow->addWidget(m_enable);

    for (const monitor::FilterListColumn& column : monitor::kFilterListColumns)
        m_model.InsertColumn(-1, QString::fromLatin1(column.title));
    for (int column = monitor::FILTER_COL_DATA; column <= monitor::FILTER_COL_STATUS; ++column)
        m_model.SetColumnEditable(column, true);
    // The limit is set before the blank lines are added, so none of them pushes out an earlier
    // one; 0xFFFFFF gives each line a white background through CLogListModel::ToQColor.
    m_model.SetLineLimit(monitor::kFilterLineCount);
    for (int line = 0; line < monitor::kFilterLineCount; ++line)
        m_model.AppendLine(QString(), 0xFFFFFF);
    m_view = new CLogListView(this);
    m_view->setModel(&m_model);
    m_view->SetAutoscroll(false);
    for (int column = 0; column < monitor::kFilterColumnCount; ++column)
        m_view->SetColumnWidth(column,
                               monitor::kFilterListColumns[static_cast<std::size_t>(column)].width);
    m_view->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save filter"), this);
    m_load = new QPushButton(QStringLiteral("Load filter"), this);
    m_deleteAll = new QPushButton(QStringLiteral("&Delete all"), this);
    buttons->addWidget(m_save);
    buttons->addWidget(m_load);
    buttons->addWidget(m_deleteAll);
    layout->addLayout(modeRow);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    // Both radio buttons emit toggled on every switch, one with true and one with false; only the
    // one turned on forwards the mode, so the table is set once.
    connect(m_allow, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            m_table.SetBlockMode(false);
    });
    connect(m_block, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            m_table.SetBlockMode(true);
    });
    // Refreshed after the change so the check box shows the caption and enabled state the table
    // now reports.
    connect(m_enable, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_table.SetFilterEnabled(on);
        Refresh();
    });
    connect(m_deleteAll, &QPushButton::clicked, this, [this] {
        m_table.DeleteAll();
        Refresh();
    });
    connect(m_save, &QPushButton::clicked, this,
            [this] { monitor::CFilterFile::Save(m_table, m_dialogs, m_filterFolder); });
    connect(m_load, &QPushButton::clicked, this, [this] {
        monitor::CFilterFile::Load(m_table, m_dialogs, m_filterFolder);
        Refresh();
    });
    connect(m_view, &CLogListView::EditEnded, this, &CFilterBox::OnEditEnded);
    Refresh();
}

void CFilterBox::Refresh() {
    // The rollback puts m_refreshing back when Refresh returns, so the handlers above stay silent
    // only for the setChecked calls made here.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    for (int line = 0; line < monitor::kFilterLineCount; ++line) {
        std::vector<QString> cells;
        // Cells are read from FILTER_COL_DATA through FILTER_COL_STATUS and written as one run
        // starting at FILTER_COL_DATA, which relies on those columns being adjacent.
        for (int column = monitor::FILTER_COL_DATA; column <= monitor::FILTER_COL_STATUS; ++column)
            cells.push_back(QString::fromStdString(m_table.Cell(line, column)));
        m_model.SetItemTexts(line, monitor::FILTER_COL_DATA, cells);
    }
    (m_table.IsBlockMode() ? m_block : m_allow)->setChecked(true);
    m_enable->setChecked(m_table.IsFilterEnabled());
    m_enable->setEnabled(m_table.IsEnableButtonEnabled());
    m_enable->setText(QString::fromStdString(m_table.EnableButtonCaption()));
}

bool CFilterBox::AddFromLog(int column, const std::string& text) {
    // Refreshes even when the table refused the text, so the shown cells always match the table.
    const bool added = m_table.AddFromLog(column, text);
    Refresh();
    return added;
}

void CFilterBox::OnEditEnded(int line, int column, const std::optional<QString>& text) {
    // An empty optional leaves the table as it was; otherwise the table gets the edited text and
    // the list is redrawn from the table's cells, not from the editor's text.
    if (!text)
        return;
    m_table.EditCell(line, column, text->toStdString());
    Refresh();
}

bool CFilterBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // An open cell editor takes its own Delete key; only the list's reaches here.
        const QModelIndex current = m_view->currentIndex();
        // Without a current cell there is no line to delete and the key goes on to the base
        // handler; with one, the table line of its row is deleted and the event is consumed.
        if (current.isValid()) {
            m_table.DeleteLine(current.row());
            Refresh();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
