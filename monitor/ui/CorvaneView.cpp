/*
 * CCorvaneView is the monitor's main form. It builds the port, module, log, statistics, filter and
 * log-file controls, and hands most actions to a CMonitorSession, which it creates with the link,
 * the settings and a CQtMonitorObserver tied to the two list views. Controls are registered by id
 * in m_controls, so enabling goes through SetControlEnabled and respects the pending set.
 * m_bConnected and m_bSwitching guard connecting, disconnecting, detection and refreshing against
 * re-entry while please-wait waits keep events flowing. The poll timer takes received telegrams
 * through the session's Tick, notifications arrive as CNotifyEvent in customEvent, and column
 * widths are read from and written back into the settings.
 */
#include "monitor/ui/CorvaneView.h"

#include "monitor/LogColumnLayout.h"
#include "monitor/ModuleDetector.h"
#include "monitor/PortText.h"
#include "monitor/StatFile.h"
#include "monitor/StatLines.h"
#include "monitor/StatisticsReport.h"
#include "monitor/SystemPortSources.h"
#include "monitor/WindowMessages.h"
#include "monitor/ui/BlockingRun.h"
#include "monitor/ui/FilterBox.h"
#include "monitor/ui/LogListView.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "monitor/ui/PleaseWaitWindow.h"
#include "monitor/ui/PortComboBox.h"
#include "monitor/ui/ReportItemDelegate.h"
#include "monitor/ui/ScheduleDialog.h"
#include "monitor/ui/SettingsDialog.h"
#include "monitor/ui/ViolationOptionsDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using TelegramStructure::BasicTelegram;

namespace {

// The connect button shows one of these two texts; Connect and Disconnect swap them, so the button
// names the action a click will take, with the ampersand marking the mnemonic letter.
const char* const CONNECT_TEXT = "&Connect";
const char* const DISCONNECT_TEXT = "Dis&connect";

// Controls of functions that come with later program versions (none at present).
const std::set<int>& PendingControls() {
    // Empty, so IsPending is false for every id and AddControl and SetControlEnabled leave all
    // controls to their normal state.
    static const std::set<int> ids;
    return ids;
}

} // namespace

// Order matters here: the two list views and the observer must exist before the session, which
// takes the observer by reference, and the session must exist before BuildForm, which hands its
// filter table to the filter box. m_portSources uses the system port sources until SetPortSources
// replaces them.
CCorvaneView::CCorvaneView(CLinkwell& link, CSettingsStore& settings, CMessageService& messages,
                           QWidget* parent)
    : QWidget(parent), m_link(link), m_settings(settings), m_messages(messages), m_notify(this),
      m_dialogs(messages, this), m_logList(settings.m_iMaxLogLineListCtrl),
      m_systemPorts(std::make_unique<monitor::CSystemPortSources>(link)),
      m_portSources(m_systemPorts.get()) {
    m_logView = new CLogListView(this);
    m_statView = new CLogListView(this);
    m_observer =
        std::make_unique<CQtMonitorObserver>(m_logList, m_statModel, *m_logView, *m_statView);
    const monitor::SMonitorSessionParts parts{link,      settings,  m_clock,    messages,
                                              m_dialogs, m_dialogs, *m_observer};
    m_session = std::make_unique<monitor::CMonitorSession>(
        parts, m_noWindows, [] { QApplication::beep(); },
        [this](std::function<void()> call) {
            // The session gets a way to run a call later on this widget's thread: the queued
            // invocation runs it from the event loop after the current handler has returned.
            QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
        },
        [&settings] { return monitor::CViolationOptions::FromStore(settings); });
    m_session->ApplySettings();
    m_observer->SetEnableConnectButton([this] { m_connectButton->setEnabled(true); });
    // The callback returns true only when ClearLogFile with the All question reports Cleared; any
    // other result reads as false.
    m_observer->SetOfferLogFileClear([this] {
        return m_session->LogActions().ClearLogFile(CLogFileActions::ClearQuestion::All) ==
               CLogFileActions::ClearResult::Cleared;
    });

    BuildForm();
    SetupLists();
    m_pleaseWait = new CPleaseWaitWindow(this);
    // The poll timer drives PollReceiveBuffer; it is started in Connect and stopped in Disconnect
    // and Shutdown.
    m_pollTimer.setInterval(POLL_INTERVAL_MS);
    connect(&m_pollTimer, &QTimer::timeout, this, &CCorvaneView::PollReceiveBuffer);
    // The schedule timer is single-shot and precise; OnScheduleTimer restarts it with the next
    // wait until the schedule reports a due moment.
    m_scheduleTimer.setSingleShot(true);
    m_scheduleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_scheduleTimer, &QTimer::timeout, this, &CCorvaneView::OnScheduleTimer);
    // Fills the port list and restores the module type saved in the settings; SelectModuleType
    // falls back to the first module type when the saved name is unknown.
    RefreshPorts();
    SelectModuleType(QString::fromStdString(m_settings.m_sReceiverType));
}

CCorvaneView::~CCorvaneView() {
    // Shutdown may disconnect, so it runs while the session, the notify target and the observer
    // are still attached; they are released only afterwards.
    Shutdown();
    m_session->SetPublishSink(nullptr);
    m_notify.Detach();
    m_session->ShutdownLink();
    m_observer->SetHandOver(nullptr);
}

void CCorvaneView::Shutdown() {
    // std::exchange makes Shutdown run once: a second call, for example from the destructor after
    // an explicit Shutdown, sees true and returns.
    if (std::exchange(m_bShutDown, true))
        return;
    // The schedule timer stops first so a due moment cannot toggle the connection during shutdown;
    // the widths are stored after disconnecting and before the session shuts down.
    m_scheduleTimer.stop();
    m_schedule.Cancel();
    if (m_bConnected)
        Disconnect();
    m_pollTimer.stop();
    StoreWidths();
    m_session->Shutdown();
}

void CCorvaneView::SetHandOver(CTelegramHandOver* handOver) {
    m_observer->SetHandOver(handOver);
}

void CCorvaneView::SetPublishSink(monitor::ITelegramPublishSink* sink) {
    m_session->SetPublishSink(sink);
}

// --- Form --------------------------------------------------------------------------------------

void CCorvaneView::AddControl(int id, QWidget* widget) {
    // Each control gets an object name built from its id (id 5 gives "control5") and is kept in
    // m_controls, so Control and SetControlEnabled find it by id; a pending id is disabled at
    // once.
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    m_controls[id] = widget;
    if (IsPending(id))
        widget->setEnabled(false);
}

QWidget* CCorvaneView::Control(int id) const {
    const auto it = m_controls.find(id);
    // An id that was never added gives null, and SetControlEnabled and CommentText then leave it
    // alone.
    return it == m_controls.end() ? nullptr : it->second;
}

bool CCorvaneView::IsPending(int id) {
    return PendingControls().count(id) != 0;
}

void CCorvaneView::SetControlEnabled(int id, bool enabled) {
    // A pending control stays disabled whatever `enabled` says.
    if (QWidget* control = Control(id))
        control->setEnabled(enabled && !IsPending(id));
}

// Built top to bottom: the port and module row, then a vertical splitter with the log pane above a
// horizontal splitter of the statistics pane, the filter box and the log-file box. The check boxes
// get their state from the settings before their toggled signals are connected, so that setting
// them writes nothing back.
void CCorvaneView::BuildForm() {
    auto* top = new QHBoxLayout;
    m_portCombo = new CPortComboBox(this);
    // The port box is editable so that any device path may be typed in, but NoInsert keeps typed
    // text out of the item list; typed ports reach the list only through the port table.
    m_portCombo->setEditable(true);
    m_portCombo->setInsertPolicy(QComboBox::NoInsert);
    m_portCombo->setMinimumContentsLength(28);
    m_portCombo->setToolTip(tr("Serial port; any device path may be typed in"));
    AddControl(IDC_PORT, m_portCombo);
    m_moduleCombo = new QComboBox(this);
    for (const monitor::ModuleType& type : monitor::kModuleTypes)
        m_moduleCombo->addItem(QString::fromLatin1(type.m_name));
    AddControl(IDC_MODULE, m_moduleCombo);
    m_connectButton = new QPushButton(QString::fromLatin1(CONNECT_TEXT), this);
    AddControl(IDC_CONNECT, m_connectButton);
    auto* detect = new QPushButton(QStringLiteral("D&etect"), this);
    AddControl(IDC_DETECT, detect);
    auto* refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    // The Refresh button is created and registered but hidden; the port list is also refreshed
    // whenever the combo is about to drop down.
    refresh->hide();
    AddControl(IDC_REFRESH, refresh);
    auto* portLabel = new QLabel(QStringLiteral("Port:"), this);
    portLabel->setBuddy(m_portCombo);
    auto* moduleLabel = new QLabel(QStringLiteral("Module:"), this);
    top->addWidget(portLabel);
    top->addWidget(m_portCombo, 2);
    top->addSpacing(12);
    top->addWidget(moduleLabel);
    top->addWidget(m_moduleCombo, 1);
    top->addSpacing(12);
    top->addWidget(m_connectButton);
    top->addWidget(detect);
    top->addWidget(refresh);
    top->addStretch(1);

    // Log list with its own buttons.
    AddControl(IDC_LOG_LIST, m_logView);
    auto* logButtons = new QHBoxLayout;
    logButtons->addWidget(new QLabel(QStringLiteral("Log window:"), this));
    logButtons->addStretch(1);
    auto* autofitLog = new QPushButton(QStringLiteral("Autofit"), this);
    AddControl(IDC_AUTOFIT_LOG, autofitLog);
    auto* restore = new QPushButton(QStringLiteral("Restore"), this);
    AddControl(IDC_RESTORE, restore);
    auto* autoscrollLog = new QCheckBox(QStringLiteral("Autoscroll"), this);
    AddControl(IDC_AUTOSCROLL_LOG, autoscrollLog);
    auto* clearLog = new QPushButton(QStringLiteral("Clear Log"), this);
    AddControl(IDC_CLEAR_LOG, clearLog);
    for (QWidget* w : {static_cast<QWidget*>(autofitLog), static_cast<QWidget*>(restore),
                       static_cast<QWidget*>(autoscrollLog), static_cast<QWidget*>(clearLog)})
        logButtons->addWidget(w);
    auto* logPane = new QWidget(this);
    auto* logLayout = new QVBoxLayout(logPane);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addLayout(logButtons);
    logLayout->addWidget(m_logView, 1);

    // Statistics list.
    AddControl(IDC_STAT_LIST, m_statView);
    auto* statButtons = new QHBoxLayout;
    statButtons->addWidget(new QLabel(QStringLiteral("Statistics window:"), this));
    statButtons->addStretch(1);
    auto* autofitStat = new QPushButton(QStringLiteral("Autofit"), this);
    AddControl(IDC_AUTOFIT_STAT, autofitStat);
    auto* autoscrollStat = new QCheckBox(QStringLiteral("Autoscroll"), this);
    AddControl(IDC_AUTOSCROLL_STAT, autoscrollStat);
    auto* clearStat = new QPushButton(QStringLiteral("Clear Stat"), this);
    AddControl(IDC_CLEAR_STAT, clearStat);
    statButtons->addWidget(autofitStat);
    statButtons->addWidget(autoscrollStat);
    statButtons->addWidget(clearStat);
    auto* statPane = new QWidget(this);
    auto* statLayout = new QVBoxLayout(statPane);
    statLayout->setContentsMargins(0, 0, 0, 0);
    statLayout->addLayout(statButtons);
    statLayout->addWidget(m_statView, 1);

    // Filter.
    m_filterBox =
        new CFilterBox(m_session->FilterTable(), m_dialogs, m_settings.m_sFilterFilePath, this);
    AddControl(IDC_ALLOW, m_filterBox->AllowButton());
    AddControl(IDC_BLOCK, m_filterBox->BlockButton());
    AddControl(IDC_ENABLE_FILTER, m_filterBox->EnableButton());
    AddControl(IDC_FILTER_LIST, m_filterBox->ListView());
    AddControl(IDC_SAVE_FILTER, m_filterBox->SaveButton());
    AddControl(IDC_LOAD_FILTER, m_filterBox->LoadButton());
    AddControl(IDC_DELETE_ALL, m_filterBox->DeleteAllButton());
    m_filterBox->Refresh(); // AddControl must not leave the check box enabled

    // Log file options and the general clearing.
    auto* fileBox = new QGroupBox(QStringLiteral("Log file"), this);
    auto* fileLayout = new QVBoxLayout(fileBox);
    auto* setLogPath = new QPushButton(QStringLiteral("Set Log path"), fileBox);
    auto* csv = new QCheckBox(QStringLiteral("Log File CSV"), fileBox);
    auto* raw = new QCheckBox(QStringLiteral("Log Raw Bytes"), fileBox);
    auto* comment = new QPlainTextEdit(fileBox);
    comment->setPlaceholderText(QStringLiteral("Comment for the log file"));
    comment->setTabChangesFocus(true);
    auto* clearAll = new QPushButton(QStringLiteral("Clear &All"), fileBox);
    AddControl(IDC_SET_LOG_PATH, setLogPath);
    AddControl(IDC_LOG_CSV, csv);
    AddControl(IDC_LOG_RAW_BYTES, raw);
    AddControl(IDC_COMMENT, comment);
    AddControl(IDC_CLEAR_ALL, clearAll);
    fileLayout->addWidget(setLogPath);
    fileLayout->addWidget(csv);
    fileLayout->addWidget(raw);
    fileLayout->addWidget(comment, 1);
    fileLayout->addWidget(clearAll);

    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(statPane);
    lower->addWidget(m_filterBox);
    lower->addWidget(fileBox);
    // Stretch factors 4:2:1 share the lower width among statistics, filter and log-file box; 3:2
    // below shares the height between the log pane and the lower row.
    lower->setStretchFactor(0, 4);
    lower->setStretchFactor(1, 2);
    lower->setStretchFactor(2, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(logPane);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Settings-bound check boxes.
    csv->setChecked(m_settings.m_bFileExcel != 0);
    raw->setChecked(m_settings.m_bFileAddSerialProtocolToLogFile != 0);
    autoscrollLog->setChecked(m_settings.m_bAutoscrollLog != 0);
    autoscrollStat->setChecked(m_settings.m_bAutoscrollStat != 0);
    connect(csv, &QCheckBox::toggled, this, [this](bool on) { m_settings.m_bFileExcel = on; });
    connect(raw, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.m_bFileAddSerialProtocolToLogFile = on; });
    // The engine reads these at every line and decides the scrolling.
    connect(autoscrollLog, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.m_bAutoscrollLog = on; });
    connect(autoscrollStat, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.m_bAutoscrollStat = on; });

    connect(m_connectButton, &QPushButton::clicked, this, &CCorvaneView::ToggleConnection);
    connect(detect, &QPushButton::clicked, this, &CCorvaneView::DetectModules);
    connect(refresh, &QPushButton::clicked, this, &CCorvaneView::RefreshPortsWithNotice);
    connect(m_portCombo, &CPortComboBox::AboutToDropDown, this, &CCorvaneView::RefreshPorts);
    connect(clearLog, &QPushButton::clicked, this, &CCorvaneView::ClearLog);
    connect(clearStat, &QPushButton::clicked, this, &CCorvaneView::ClearStatistics);
    connect(clearAll, &QPushButton::clicked, this, &CCorvaneView::ClearAll);
    connect(setLogPath, &QPushButton::clicked, this,
            [this] { m_session->LogActions().SetLogPath(); });
    connect(autofitLog, &QPushButton::clicked, this, [this] {
        // After autofitting, ApplyModuleTypeWidths sets the columns the module type sizes again,
        // so they keep the module type's widths.
        m_logView->AutofitColumns();
        ApplyModuleTypeWidths();
    });
    connect(autofitStat, &QPushButton::clicked, this, [this] {
        m_statView->AutofitColumns();
        ApplyModuleTypeWidths();
    });
    connect(restore, &QPushButton::clicked, this, [this] {
        // Restore clears every stored log width, so ApplyLogWidths falls back to each column's
        // default.
        m_settings.m_LogColumnWidths.Clear();
        ApplyLogWidths();
    });
    // The chosen or typed port is written to the settings on every text change; FillPortCombo and
    // RefreshPorts block the signals while they put temporary texts in, so those texts never reach
    // the settings.
    connect(m_portCombo, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_settings.m_sComPortNum = text.toStdString(); });
    connect(m_moduleCombo, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { SelectModuleType(text); });
}

// The scaler measures text with the list's current font; the extra value is twice the delegate's
// text margin plus one, for example 7 for a margin of 3.
monitor::CColumnWidthScaler CCorvaneView::WidthScaler(const CLogListView& list) {
    const QFontMetricsF metrics(list.font());
    return monitor::CColumnWidthScaler(
        [metrics](std::string_view text) {
            return metrics.horizontalAdvance(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        },
        2 * CReportItemDelegate::TextMargin(&list) + 1);
}

void CCorvaneView::SetupLists() {
    const monitor::CColumnWidthScaler logScaler = WidthScaler(*m_logView);
    monitor::CLogColumnLayout::AdoptBlock(m_settings, logScaler);
    m_logView->setModel(&m_logList.Model());
    m_logView->SetAutoscroll(false);
    // Each width change of a log column is stored under the column's key, together with its
    // default computed for the current module type, as LogDefaultWidth does.
    connect(m_logView, &CLogListView::ColumnWidthChanged, this, [this](int column, int width) {
        m_settings.m_LogColumnWidths.Take(m_logList.Column(column).key, width,
                                          LogDefaultWidth(WidthScaler(*m_logView), column));
    });
    // Plug-in and receiver columns: connected after the header's own handling, so that the
    // new sections exist here.
    connect(&m_logList.Model(), &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                const monitor::CColumnWidthScaler scaler = WidthScaler(*m_logView);
                for (int column = first; column <= last; ++column)
                    m_logView->SetColumnWidth(column, LogWidth(scaler, column));
            });
    connect(m_logView, &CLogListView::ContextMenuRequested, this, &CCorvaneView::OnLogContextMenu);

    for (const monitor::StatListColumn& column : monitor::kStatListColumns)
        m_statModel.InsertColumn(-1, QString::fromLatin1(column.title),
                                 QString::fromLatin1(column.toolTip));
    // Only the time-limit column is editable; an edit ending there reaches OnStatEditEnded.
    m_statModel.SetColumnEditable(monitor::STAT_COL_TLIMIT, true);
    // The model takes its line limit from the engine's statistics lines, so both start with the
    // same limit; ApplyLineLimits keeps them in step later.
    m_statModel.SetLineLimit(m_session->Engine().StatLines().LineLimit());
    m_statView->setModel(&m_statModel);
    m_statView->SetAutoscroll(false);
    connect(m_statView, &CLogListView::ColumnWidthChanged, this, [this](int column, int width) {
        const monitor::ColumnSizing spec = StatColumn(column);
        m_settings.m_StatColumnWidths.Take(spec.key, width,
                                           WidthScaler(*m_statView).DefaultWidth(spec));
    });
    connect(&m_statModel, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                const monitor::CColumnWidthScaler scaler = WidthScaler(*m_statView);
                for (int column = first; column <= last; ++column)
                    m_statView->SetColumnWidth(column, StatWidth(scaler, column));
            });
    const monitor::CColumnWidthScaler statScaler = WidthScaler(*m_statView);
    // The fixed columns are sized here; a receivers column inserted later is sized by the
    // columnsInserted handler above.
    for (int column = 0; column < monitor::kStatColumnCount; ++column)
        m_statView->SetColumnWidth(column, StatWidth(statScaler, column));
    connect(m_statView, &CLogListView::EditEnded, this, &CCorvaneView::OnStatEditEnded);
    // "Save Stat File As" is offered only with statistics lines.
    const auto statLinesChanged = [this] {
        const bool has = m_statModel.LineCount() > 0;
        if (std::exchange(m_bHadStatLines, has) != has)
            emit CommandStateChanged();
    };
    connect(&m_statModel, &QAbstractItemModel::rowsInserted, this, statLinesChanged);
    connect(&m_statModel, &QAbstractItemModel::rowsRemoved, this, statLinesChanged);

    ApplyLogWidths();
}

// Starts from the column's own sizing and, when the current module type lists this column among
// its widths, takes that width instead; the scaler then computes the default from the resulting
// sizing.
int CCorvaneView::LogDefaultWidth(const monitor::CColumnWidthScaler& scaler, int column) const {
    monitor::ColumnSizing spec = m_logList.Column(column);
    // A column the module type sizes has that width as its default.
    for (const auto& [sized, width] :
         m_logList.ModuleTypeWidths(CurrentModuleType().ReportsSubtelegrams()))
        if (sized == column)
            spec.width = width;
    return scaler.DefaultWidth(spec);
}

// A stored width for the column's key wins; otherwise the default for the current module type
// applies.
int CCorvaneView::LogWidth(const monitor::CColumnWidthScaler& scaler, int column) const {
    return m_settings.m_LogColumnWidths.WidthOr(m_logList.Column(column).key,
                                                LogDefaultWidth(scaler, column));
}

monitor::ColumnSizing CCorvaneView::StatColumn(int column) const {
    // The only column after the fixed ones is the receivers' of a site.
    if (column >= monitor::kStatColumnCount)
        return monitor::StatReceiversColumnSizing();
    return monitor::StatColumnSizing(column, CurrentModuleType().ReportsSubtelegrams());
}

int CCorvaneView::StatWidth(const monitor::CColumnWidthScaler& scaler, int column) const {
    const monitor::ColumnSizing spec = StatColumn(column);
    return m_settings.m_StatColumnWidths.WidthOr(spec.key, scaler.DefaultWidth(spec));
}

// Sets every log column from 0 to LastColumn inclusive, then lets the module type set its own
// columns again.
void CCorvaneView::ApplyLogWidths() {
    const monitor::CColumnWidthScaler scaler = WidthScaler(*m_logView);
    for (int column = 0; column <= m_logList.LastColumn(); ++column)
        m_logView->SetColumnWidth(column, LogWidth(scaler, column));
    ApplyModuleTypeWidths();
}

// Module-type columns get their module-type width here even over a stored width. On the statistics
// side, the columns from STAT_COL_MAXSUB to STAT_COL_AVGSUB are resized according to whether the
// module type reports subtelegrams.
void CCorvaneView::ApplyModuleTypeWidths() {
    const monitor::CColumnWidthScaler logScaler = WidthScaler(*m_logView);
    const bool sub = CurrentModuleType().ReportsSubtelegrams();
    for (const auto& [column, width] : m_logList.ModuleTypeWidths(sub)) {
        monitor::ColumnSizing spec = m_logList.Column(column);
        spec.width = width;
        m_logView->SetColumnWidth(column, logScaler.DefaultWidth(spec));
    }
    const monitor::CColumnWidthScaler statScaler = WidthScaler(*m_statView);
    for (int column = monitor::STAT_COL_MAXSUB; column <= monitor::STAT_COL_AVGSUB; ++column)
        m_statView->SetColumnWidth(column,
                                   statScaler.DefaultWidth(monitor::StatColumnSizing(column, sub)));
}

void CCorvaneView::StoreWidths() {
    // Whatever set them (dragging, "Autofit", "Restore", the module type, hiding), the
    // widths the columns have are the ones to come back next time.
    const monitor::CColumnWidthScaler logScaler = WidthScaler(*m_logView);
    for (int column = 0; column <= m_logList.LastColumn(); ++column)
        m_settings.m_LogColumnWidths.Take(m_logList.Column(column).key,
                                          m_logView->ColumnWidth(column),
                                          LogDefaultWidth(logScaler, column));
    monitor::CLogColumnLayout::UpdateBlock(m_settings);
    const monitor::CColumnWidthScaler statScaler = WidthScaler(*m_statView);
    // The loop runs to the model's current column count, so a receivers column after the fixed
    // ones is stored too, under the key StatColumn gives it.
    for (int column = 0; column < m_statModel.ColumnCount(); ++column) {
        const monitor::ColumnSizing spec = StatColumn(column);
        m_settings.m_StatColumnWidths.Take(spec.key, m_statView->ColumnWidth(column),
                                           statScaler.DefaultWidth(spec));
    }
}

// An unknown name selects the first entry of kModuleTypes instead. The combo is then moved to the
// name actually selected, with its signals blocked, so that currentTextChanged does not call this
// again.
void CCorvaneView::SelectModuleType(const QString& name) {
    if (!m_session->Engine().SelectModuleType(name.toStdString()))
        m_session->Engine().SelectModuleType(monitor::kModuleTypes.front().m_name);
    const char* selected = CurrentModuleType().m_name;
    m_settings.m_sReceiverType = selected;
    const int index = m_moduleCombo->findText(QString::fromLatin1(selected));
    if (index >= 0 && index != m_moduleCombo->currentIndex()) {
        const QSignalBlocker block(m_moduleCombo);
        m_moduleCombo->setCurrentIndex(index);
    }
    ApplyModuleTypeWidths();
}

void CCorvaneView::SetStatusBar(CMonitorStatusBar* statusBar) {
    m_observer->SetStatusBar(statusBar);
    m_session->Engine().ResetStatusBar(true);
}

// --- Ports and the link ------------------------------------------------------------------------

void CCorvaneView::SetPortSources(monitor::CPortSources* sources) {
    // Null restores the system port sources; the list is refreshed at once from whichever sources
    // are in use.
    m_portSources = sources ? sources : m_systemPorts.get();
    RefreshPorts();
}

// Empty text, or text already in the list, is not remembered; otherwise the port name part of the
// combo text goes to the port table.
void CCorvaneView::RememberTypedPort() {
    const QString text = m_portCombo->currentText();
    if (text.isEmpty() || m_portCombo->findText(text) >= 0)
        return;
    m_portTable.RememberTypedPort(monitor::PortNameFromComboText(text.toStdString()));
}

// Refills the combo from the port table with its signals blocked. With no index, the text that was
// in the edit field stays. With an index and notify false, that entry is selected silently. With
// notify true, the selection is made after the blocker ends, so currentTextChanged fires, and the
// settings are written explicitly as well.
void CCorvaneView::FillPortCombo(std::optional<std::size_t> index, bool notify) {
    const QString typed = m_portCombo->currentText();
    {
        const QSignalBlocker block(m_portCombo);
        m_portCombo->clear();
        for (const std::string& text : m_portTable.ComboTexts())
            m_portCombo->addItem(QString::fromStdString(text));
        if (!index)
            m_portCombo->setEditText(typed);
        else if (!notify)
            m_portCombo->setCurrentIndex(static_cast<int>(*index));
    }
    if (index && notify) {
        m_portCombo->setCurrentIndex(static_cast<int>(*index));
        m_settings.m_sComPortNum = m_portCombo->currentText().toStdString();
    }
}

void CCorvaneView::RefreshPorts() {
    // The window is disabled and the wait cursor shown while the sources are queried; afterwards
    // the window gets back its earlier enabled state, so a window that was disabled stays
    // disabled.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* frame = window();
    const bool wasEnabled = frame->isEnabled();
    frame->setEnabled(false);
    // The typed port is remembered before the combo is cleared, since clearing loses the text.
    RememberTypedPort();
    {
        const QSignalBlocker block(m_portCombo);
        m_portCombo->clear();
        // The placeholder entry is put in with signals blocked, so it never overwrites the saved
        // port in the settings.
        m_portCombo->addItem(QString::fromLatin1(DETECTING_PORTS_TEXT));
        m_portCombo->setCurrentIndex(0);
    }
    m_portTable.Refresh(m_portSources->SerialPorts(), m_portSources->UsbModules(),
                        [this](const std::string& id) { return m_portSources->FindFtdiPort(id); });
    const std::optional<std::size_t> selection = m_portTable.SelectionFor(m_settings.m_sComPortNum);
    {
        // Nothing listed: the combo keeps the port the user chose last as typed text.
        const QSignalBlocker block(m_portCombo);
        // The saved port goes into the edit field first, because FillPortCombo keeps the current
        // edit text when the selection is empty.
        m_portCombo->setEditText(QString::fromStdString(m_settings.m_sComPortNum));
    }
    FillPortCombo(selection, false);
    frame->setEnabled(wasEnabled);
    QApplication::restoreOverrideCursor();
}

void CCorvaneView::RefreshPortsWithNotice() {
    // Ignored while connected or switching, so refreshing never runs alongside an open link or a
    // running detection.
    if (m_bConnected || m_bSwitching)
        return;
    m_pleaseWait->ShowText(QString::fromLatin1(REFRESH_NOTICE));
    RefreshPorts();
    m_pleaseWait->Remove();
}

void CCorvaneView::DetectModules() {
    // Detection opens the ports itself: not while the link is open or changing.
    if (m_bConnected || m_bSwitching)
        return;
    // QScopedValueRollback sets m_bSwitching for the whole detection and resets it on every return
    // path. ToggleConnection, Connect and RefreshPortsWithNotice refuse to act meanwhile, which
    // matters because RunKeepingPainted still handles posted events.
    const QScopedValueRollback<bool> busy(m_bSwitching, true);
    emit DetectionRunning(true);
    // The index is taken before RefreshPorts rebuilds the list; if detection finds nothing, the
    // same position is selected again when the table still has it.
    const int remembered = m_portCombo->currentIndex();
    RefreshPorts();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Progress texts go to the please-wait window, and each blocking step of the detector runs
    // through RunKeepingPainted, so the form is repainted while input is swallowed.
    monitor::CModuleDetector detector(
        m_link,
        [this](const std::string& text) { m_pleaseWait->ShowText(QString::fromStdString(text)); },
        [](const std::function<void()>& job) { RunKeepingPainted(job); });
    const monitor::DetectionOutcome outcome =
        detector.Run(m_portTable, CMonitorLink::BaudRate(m_settings.m_iUsedSerialBaudRateIndex));
    const std::string summary = monitor::CModuleDetector::SummaryText(outcome, m_portTable);

    // The first module found wins. Otherwise the remembered index is used when it is below the
    // table size: remembered 2 with a table of 2 entries selects nothing.
    std::optional<std::size_t> selection = outcome.m_firstFound;
    if (!selection && remembered >= 0 && static_cast<std::size_t>(remembered) < m_portTable.Size())
        selection = static_cast<std::size_t>(remembered);
    FillPortCombo(selection, true);
    m_pleaseWait->ShowText(QString::fromStdString(summary));
    // The summary stays visible for DETECTION_RESULT_TIME before the window is removed.
    WaitKeepingPainted(DETECTION_RESULT_TIME);
    m_pleaseWait->Remove();
    QApplication::restoreOverrideCursor();
    emit DetectionRunning(false);
}

// Compares the device with the port name part of each combo text and selects the first match.
// Otherwise the device is remembered as typed: it is selected with notification when the table
// gives it an index, or just put into the edit field.
void CCorvaneView::PreselectPort(const QString& device) {
    for (int i = 0; i < m_portCombo->count(); ++i) {
        if (QString::fromStdString(
                monitor::PortNameFromComboText(m_portCombo->itemText(i).toStdString())) == device) {
            m_portCombo->setCurrentIndex(i);
            return;
        }
    }
    const std::optional<std::size_t> index = m_portTable.RememberTypedPort(device.toStdString());
    if (index)
        FillPortCombo(index, true);
    else
        m_portCombo->setEditText(device);
}

QString CCorvaneView::PortText() const {
    return m_portCombo->currentText();
}

void CCorvaneView::ToggleConnection() {
    if (m_bSwitching)
        return; // a toggle that arrives while the please-wait window paints
    if (m_bConnected)
        Disconnect();
    else
        Connect();
}

// Returns the current state without acting when already connected or switching. On any outcome but
// Connected, only the Clear All button has changed and false is returned.
bool CCorvaneView::Connect() {
    if (m_bConnected || m_bSwitching)
        return m_bConnected;
    const QScopedValueRollback<bool> busy(m_bSwitching, true);
    SetControlEnabled(IDC_CLEAR_ALL, true);
    monitor::CMonitorSession::SConnectRequest request;
    const std::string port = PortText().toStdString();
    const std::string moduleType = m_moduleCombo->currentText().toStdString();
    request.port = port;
    request.moduleType = moduleType;
    request.target = &m_notify;
    // These are the message numbers the receive side posts to m_notify; they reach customEvent.
    request.messages = {UM_TELEGRAM_BUFFERED, UM_RECEIVE_ERROR, UM_LINK_STATE,
                        ETelegramNotice::EachBatch};
    const monitor::CMonitorSession::SConnectResult result = m_session->Connect(request);
    if (result.outcome != monitor::CMonitorSession::EConnect::Connected)
        return false;
    // A publishing error is only a warning; the connection stays open.
    if (!result.publishError.empty())
        m_messages.ShowBox("Site publishing", result.publishError, EMessageIcon::Warning);
    m_pollTimer.start();
    // The module type is applied again after connecting, which also resizes the module-type
    // columns.
    SelectModuleType(m_moduleCombo->currentText());
    for (int id : {IDC_REFRESH, IDC_DETECT, IDC_PORT, IDC_MODULE, IDC_LOG_CSV, IDC_SET_LOG_PATH})
        SetControlEnabled(id, false);
    m_bConnected = true;
    // A port typed in and opened stays in the list.
    if (m_portCombo->findText(PortText()) < 0)
        FillPortCombo(m_portTable.RememberTypedPort(m_session->Link().Port()), true);
    m_connectButton->setText(QString::fromLatin1(DISCONNECT_TEXT));
    // The status bar was built anew; a moment still pending stays in sight.
    if (m_schedule.IsPending())
        ShowScheduledTime();
    emit CommandStateChanged();
    return true;
}

// The please-wait window covers the session's disconnect, which gets the port text and the
// log-file comment; the poll timer stops before it.
void CCorvaneView::Disconnect() {
    if (!m_bConnected || m_bSwitching)
        return;
    const QScopedValueRollback<bool> busy(m_bSwitching, true);
    SetControlEnabled(IDC_CLEAR_ALL, true);
    m_pleaseWait->ShowText(QStringLiteral("PLEASE WAIT ...\nClearing Receiving Buffers ..."));
    m_pollTimer.stop();
    m_session->Disconnect(PortText().toStdString(), CommentText().toStdString());
    // "Log File CSV" and "Set Log path" stay disabled: the log file of this run exists now.
    for (int id : {IDC_REFRESH, IDC_DETECT, IDC_PORT, IDC_MODULE})
        SetControlEnabled(id, true);
    m_bConnected = false;
    m_connectButton->setText(QString::fromLatin1(CONNECT_TEXT));
    m_pleaseWait->Remove();
    emit CommandStateChanged();
}

QString CCorvaneView::CommentText() const {
    // Without a comment control of the right type the comment is empty.
    const auto* comment = qobject_cast<const QPlainTextEdit*>(Control(IDC_COMMENT));
    return comment ? comment->toPlainText() : QString();
}

// --- Receiving ---------------------------------------------------------------------------------

void CCorvaneView::PollReceiveBuffer() {
    m_session->Tick();
}

void CCorvaneView::ProcessTelegram(const BasicTelegram& telegram) {
    m_session->Engine().ProcessTelegram(telegram);
}

void CCorvaneView::ProcessSentTelegram(const BasicTelegram& telegram) {
    m_session->Engine().ShowTransmitted(telegram);
}

// Only CNotifyEvent is handled here. A carried telegram or text is taken over through TakeTelegram
// or TakeText, and an empty result is skipped. A link-state notice counts only while connected, so
// one arriving after Disconnect is dropped.
void CCorvaneView::customEvent(QEvent* event) {
    if (event->type() != CNotifyEvent::EventType()) {
        QWidget::customEvent(event);
        return;
    }
    auto* notify = static_cast<CNotifyEvent*>(event);
    switch (notify->Message()) {
    case UM_RECEIVE_ERROR:
        m_session->Engine().OnReceiveError(notify->WParam());
        break;
    case UM_TELEGRAM_SENT:
        if (const auto telegram = notify->TakeTelegram())
            ProcessSentTelegram(*telegram);
        break;
    case UM_TOGGLE_LINK:
        ToggleConnection();
        break;
    case UM_UPDATE_NOTICE:
        if (const auto text = notify->TakeText())
            AddInfoLine(*text);
        break;
    case UM_LINK_STATE:
        if (m_bConnected)
            OnLinkState(notify->WParam(), notify->LParam());
        break;
    default: // UM_TELEGRAM_BUFFERED: the poll timer takes the telegrams
        break;
    }
}

void CCorvaneView::OnLinkState(WPARAM state, LPARAM moment) {
    m_session->OnLinkState(state, moment);
}

// --- Log window --------------------------------------------------------------------------------

CLogListModel& CCorvaneView::FilterModel() {
    return m_filterBox->Model();
}

// Empty texts add nothing and return 0. The engine gives the line its number and returns the
// colour to use; the view scrolls to the last line only when log autoscroll is on.
int CCorvaneView::AddLogLine(const std::vector<std::string>& texts, DWORD colour) {
    if (texts.empty())
        return 0;
    std::string number;
    colour = m_session->Engine().AddExternalLine(colour, number);
    const int n = m_logList.AddLogLine(texts, colour, number);
    if (m_settings.m_bAutoscrollLog)
        m_logView->ScrollToLine(m_logList.Model().LineCount() - 1);
    return n;
}

int CCorvaneView::AddLogColumn(const std::string& heading, const std::string& toolTip, int width) {
    // Sized when the model announces it.
    return m_logList.AddLogColumn(heading, toolTip, width);
}

void CCorvaneView::AddInfoLine(const std::string& text) {
    m_session->Engine().ShowInfo(text);
}

QMenu* CCorvaneView::CreateLogContextMenu(int line, int column, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const CLogListModel& model = m_logList.Model();
    const QString cell = model.ItemText(line, column);

    // Filter column 0 means the clicked column cannot be filtered on. An empty cell cannot be
    // filtered on either, and the action then stays disabled with a bare label.
    const int filterColumn = CLogList::FilterColumnOf(column);
    const bool offerFilter = filterColumn != 0 && !cell.isEmpty();
    QAction* filter = menu->addAction(offerFilter ? QStringLiteral("Add to filter: '%1'").arg(cell)
                                                  : QStringLiteral("Add to filter:"));
    filter->setEnabled(offerFilter);
    connect(filter, &QAction::triggered, this, [this, filterColumn, cell] {
        m_filterBox->AddFromLog(filterColumn, cell.toStdString());
    });

    QAction* hide =
        menu->addAction(QStringLiteral("Hide column: '%1'").arg(model.ColumnTitle(column)));
    connect(hide, &QAction::triggered, this, [this, column] { m_logView->HideColumn(column); });
    menu->addSeparator();
    // Each copy action calls a CLogList member through the pointer, with the line captured when
    // the menu was built.
    const auto addCopy = [&](const QString& text, QString (CLogList::*build)(int) const) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, line, build] {
            QApplication::clipboard()->setText((m_logList.*build)(line));
        });
    };
    addCopy(QStringLiteral("Copy to CLIP CSL"), &CLogList::CopyTextCsl);
    addCopy(QStringLiteral("Copy to CLIP Term"), &CLogList::CopyTextTerm);
    addCopy(QStringLiteral("Copy to CLIP Raw"), &CLogList::CopyTextRaw);
    return menu;
}

void CCorvaneView::OnLogContextMenu(int line, int column, const QPoint& globalPos) {
    QMenu* menu = CreateLogContextMenu(line, column, this);
    // popup returns at once, so WA_DeleteOnClose frees the menu once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CCorvaneView::OnStatEditEnded(int line, int column, const std::optional<QString>& text) {
    // Only an edit of the time-limit column with a text present goes on; an empty optional ends
    // here.
    if (!text || column != monitor::STAT_COL_TLIMIT)
        return;
    const int index = m_statModel.AppendIndexOfLine(line);
    monitor::CStatLines& lines = m_session->Engine().StatLines();
    // The view line is mapped to its append index in the statistics lines. Only when EditTimeLimit
    // accepts the text is the whole line's cells written back to the model, starting at column 0.
    if (index < 0 || !lines.EditTimeLimit(index, text->toStdString(),
                                          m_session->Engine().Statistics(), m_dialogs))
        return;
    const monitor::StatCells& cells = lines.Lines()[static_cast<std::size_t>(index)].cells;
    std::vector<QString> texts;
    for (const std::string& cell : cells)
        texts.push_back(QString::fromStdString(cell));
    m_statModel.SetItemTexts(line, 0, texts);
}

// --- Settings and scheduled receiving ---------------------------------------------------------

void CCorvaneView::ShowSettingsDialog() {
    // Only one settings dialog at a time: a second request raises and activates the open one.
    if (m_settingsDialog) {
        m_settingsDialog->raise();
        m_settingsDialog->activateWindow();
        return;
    }
    auto* dialog = new CSettingsDialog(m_settings, m_messages, this);
    m_settingsDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The limits are captured before the dialog opens, so ApplyLineLimits can tell after
    // acceptance which of them the dialog changed.
    const int logLimit = m_settings.m_iMaxLogLineListCtrl;
    const int statLimit = m_settings.m_iMaxStatLineListCtrl;
    connect(dialog, &QDialog::accepted, this,
            [this, logLimit, statLimit] { ApplyLineLimits(logLimit, statLimit); });
    dialog->open();
}

CSettingsDialog* CCorvaneView::SettingsDialog() const {
    return m_settingsDialog;
}

CScheduleDialog* CCorvaneView::ScheduleDialog() const {
    return m_scheduleDialog;
}

// A changed log limit clears the log window before the new limit is applied. A changed statistics
// limit is applied by the engine and the model, and the command state is announced again.
void CCorvaneView::ApplyLineLimits(int oldLogLimit, int oldStatLimit) {
    if (m_settings.m_iMaxLogLineListCtrl != oldLogLimit) {
        m_session->Engine().ClearLogWindow();
        m_logList.SetLineLimit(m_settings.m_iMaxLogLineListCtrl);
    }
    if (m_settings.m_iMaxStatLineListCtrl != oldStatLimit) {
        m_session->Engine().ApplyStatLineLimit();
        m_statModel.SetLineLimit(m_settings.m_iMaxStatLineListCtrl);
        emit CommandStateChanged();
    }
}

void CCorvaneView::ReceivingTimerCommand() {
    // Acts as a toggle: with a moment pending, it cancels the moment, stops the timer and updates
    // the status text; otherwise it opens, or raises, the schedule dialog.
    if (m_schedule.IsPending()) {
        m_scheduleTimer.stop();
        m_schedule.Cancel();
        ShowScheduledTime();
        emit CommandStateChanged();
        return;
    }
    if (m_scheduleDialog) {
        m_scheduleDialog->raise();
        m_scheduleDialog->activateWindow();
        return;
    }
    auto* dialog = new CScheduleDialog(m_schedule, m_messages, this);
    m_scheduleDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog sends `accepted` itself, so it is alive while the slot runs.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Acceptance arms the schedule with the dialog's verdict and starts the timer with the
        // first wait.
        m_schedule.Arm(dialog->Verdict());
        ShowScheduledTime();
        m_scheduleTimer.start(m_schedule.NextWaitMs());
        emit CommandStateChanged();
    });
    dialog->open();
}

void CCorvaneView::SetScheduleClock(monitor::IClock* clock) {
    // Null switches the schedule back to the view's own clock.
    m_schedule.SetClock(clock ? *clock : m_clock);
}

void CCorvaneView::OnScheduleTimer() {
    // A timeout that is not yet due restarts the timer with the next wait while the schedule is
    // still pending. A due moment stops the timer and toggles the connection: it connects when
    // disconnected and disconnects when connected.
    if (!m_schedule.TakeDue()) {
        if (m_schedule.IsPending())
            m_scheduleTimer.start(m_schedule.NextWaitMs());
        return;
    }
    m_scheduleTimer.stop();
    ShowScheduledTime();
    emit CommandStateChanged();
    ToggleConnection();
}

void CCorvaneView::ShowScheduledTime() {
    m_observer->SetStatusText(monitor::STATUS_SCHEDULED_TIME, m_schedule.StatusText());
}

// --- Commands ------------------------------------------------------------------------------------

void CCorvaneView::ClearLog() {
    m_session->Engine().ClearLog();
}

void CCorvaneView::ClearLogWindow() {
    m_session->Engine().ClearLogWindow();
}

void CCorvaneView::ClearLogWindowAndStatistics() {
    m_session->Engine().ClearLogWindowAndStatistics();
    emit CommandStateChanged();
}

void CCorvaneView::ClearStatistics() {
    m_session->Engine().ClearStatistics();
    emit CommandStateChanged();
}

void CCorvaneView::ClearAll() {
    m_session->Engine().ClearAll();
    emit CommandStateChanged();
}

void CCorvaneView::ClearLogFile() {
    // Each of these commands checks its Can condition again before acting.
    if (CanClearLogFile())
        m_session->LogActions().ClearLogFile(CLogFileActions::ClearQuestion::LogFile);
}

void CCorvaneView::ViewCurrentLogFile() {
    if (CanViewLogFile())
        m_session->LogActions().ViewCurrentLogFile();
}

void CCorvaneView::OpenLogFolder() {
    m_session->LogActions().OpenLogFolder();
}

void CCorvaneView::OpenStatFolder() {
    m_session->LogActions().OpenStatFolder();
}

void CCorvaneView::SaveStatFileAs() {
    if (!CanSaveStatFile())
        return;
    // The summary is passed as a callable, not as a value, so it is built by SaveAs when it asks
    // for it.
    monitor::CStatFile::SaveAs(m_dialogs, m_settings.m_sStatFilePath, m_clock.Now(),
                               [this] { return m_session->StatSummary(); });
}

void CCorvaneView::ShowErrorInfo() {
    const std::string report = monitor::CStatisticsReport::BuildErrorReport(
        m_session->Engine().ErrorCounters(), m_session->Engine().StatFlags(),
        m_session->Engine().ExcelOverflow(), m_session->Engine().LogWriteError());
    m_messages.ShowBox("ERROR INFO", report, EMessageIcon::Information);
}

// --- Time-limit violations -----------------------------------------------------------------------

void CCorvaneView::ApplyViolationSettings() {
    m_session->ApplyViolationSettings();
}

void CCorvaneView::SetDesktopWindows(monitor::IDesktopWindows* windows) {
    // Null restores m_noWindows as the windows used by the violation actions.
    m_session->ViolationActions().SetWindows(windows ? *windows : m_noWindows);
}

void CCorvaneView::ShowViolationOptions() {
    // The dialog is modal; the violation settings are applied after it closes, whether it was
    // accepted or not.
    CViolationOptionsDlg dialog(m_settings, m_session->Violations(), m_dialogs, this);
    dialog.exec();
    ApplyViolationSettings();
}
