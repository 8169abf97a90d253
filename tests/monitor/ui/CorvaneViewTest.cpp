/*
 * Drives a CCorvaneView form built on a CLinkwell with either a CFakeDevice or the serial back
 * end. It checks the form's controls, connecting and disconnecting, posted window messages,
 * default and stored column widths, the log context menu, the filter, statistics editing and the
 * check boxes' binding to the settings. init gives every test a fresh temporary folder, a settings
 * store on an ini path that does not exist, a scripted message service that records every shown
 * message, a status bar and a view. A test that changes settings read when the form is built calls
 * MakeView again.
 */
#include "monitor/ui/CorvaneView.h"
#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/CommandNameTable.h"
#include "monitor/WindowMessages.h"
#include "monitor/ui/LogListView.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "monitor/ui/ReportItemDelegate.h"

#include "FakeDevice.h"
#include "support/PseudoTerminal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>

#include <memory>
#include <utility>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

// Every control id of the form; the first test expects each to exist and to be enabled unless it
// is pending or is the "Enable Filter" box.
constexpr int kAllControls[] = {
    CCorvaneView::IDC_LOG_LIST,        CCorvaneView::IDC_STAT_LIST,
    CCorvaneView::IDC_FILTER_LIST,     CCorvaneView::IDC_ALLOW,
    CCorvaneView::IDC_BLOCK,           CCorvaneView::IDC_ENABLE_FILTER,
    CCorvaneView::IDC_SAVE_FILTER,     CCorvaneView::IDC_LOAD_FILTER,
    CCorvaneView::IDC_DELETE_ALL,      CCorvaneView::IDC_PORT,
    CCorvaneView::IDC_MODULE,          CCorvaneView::IDC_CONNECT,
    CCorvaneView::IDC_DETECT,          CCorvaneView::IDC_REFRESH,
    CCorvaneView::IDC_CLEAR_LOG,       CCorvaneView::IDC_CLEAR_STAT,
    CCorvaneView::IDC_CLEAR_ALL,       CCorvaneView::IDC_SET_LOG_PATH,
    CCorvaneView::IDC_LOG_CSV,         CCorvaneView::IDC_LOG_RAW_BYTES,
    CCorvaneView::IDC_COMMENT,         CCorvaneView::IDC_AUTOSCROLL_LOG,
    CCorvaneView::IDC_AUTOSCROLL_STAT, CCorvaneView::IDC_AUTOFIT_LOG,
    CCorvaneView::IDC_AUTOFIT_STAT,    CCorvaneView::IDC_RESTORE,
};

// A telegram with only kind, length, origin and type name set. m_errorCode stays as constructed,
// so tests that feed ProcessTelegram set RESULT_OK themselves.
BasicTelegram SentTelegram(int kind) {
    BasicTelegram telegram;
    telegram.m_kind = kind;
    telegram.m_length = 11;
    telegram.m_org = 0x05;
    telegram.m_typeName = "TRANSMIT RADIO TELEGRAM";
    return telegram;
}

// A radio telegram of `id` received long ago, so that any time limit is already exceeded.
BasicTelegram OldTelegram(DWORD id, WORD second) {
    // Starts from a kind-0 telegram and dates it in 2020, far before the run.
    BasicTelegram telegram = SentTelegram(0);
    telegram.m_errorCode = TelegramStructure::RESULT_OK;
    telegram.m_id = id;
    telegram.m_time.wYear = 2020;
    telegram.m_time.wMonth = 3;
    telegram.m_time.wDay = 14;
    telegram.m_time.wHour = 12;
    // Different seconds give successive telegrams of one sender distinct receive times.
    telegram.m_time.wSecond = second;
    return telegram;
}

// Width a column needs to show `text` unabridged in `view`: the text, the cell margins on
// both sides and the grid line.
int NeededWidth(const CLogListView& view, const QString& text) {
    // An advance of 40.3 pixels rounds up to 41 before the margins and the grid line are added, so
    // a fractional width never leaves the text a pixel short.
    const double advance = QFontMetricsF(view.font()).horizontalAdvance(text);
    return static_cast<int>(std::ceil(advance)) + 2 * CReportItemDelegate::TextMargin(&view) + 1;
}

// Every column of the model counts, including columns shown with width 0, so comparing two of
// these vectors also compares which columns are hidden.
std::vector<int> ColumnWidths(const CLogListView& view) {
    std::vector<int> widths;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        widths.push_back(view.ColumnWidth(column));
    return widths;
}

} // namespace

// Records what the view and its engine ask of the publish sink.
class RecordingPublishSink : public monitor::ITelegramPublishSink {
public:
    // Tests set this between connects to make the next Begin fail.
    std::string refusal; // Begin refuses with this text when not empty
    // Begin and End calls are counted, so a test can check that each connect begins and each
    // disconnect ends exactly once.
    int begun = 0;
    int ended = 0;
    std::vector<DWORD> published;

    // The refusal text, empty or not, is written to *error on every call; success means no
    // refusal.
    bool Begin(std::string* error) override {
        ++begun;
        *error = refusal;
        return refusal.empty();
    }
    // Only the sender id is kept, which is all the tests compare.
    void Publish(const BasicTelegram& telegram) override { published.push_back(telegram.m_id); }
    void End() override { ++ended; }
};

class CorvaneViewTest : public QObject {
    Q_OBJECT

private:
    // The settings and the link are held by reference in the view, so the view must be destroyed
    // before either is replaced or freed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    std::unique_ptr<CCorvaneView> m_view;
    // Points into the device owned by m_link; it is null for the serial back end and is valid only
    // while that link lives.
    CFakeDevice* m_fake = nullptr;
    // Saved once in initTestCase so that cleanup can undo a test's font change.
    QFont m_desktopFont;

    // A view on a fake device ("fake0") or, with `serial`, on the serial port back end.
    void MakeView(bool serial = false) {
        // The old view refers to the old link, so it goes first.
        m_view.reset();
        m_link = std::make_unique<CLinkwell>();
        if (serial) {
            // The serial back end, used for a bad port and for the pseudo terminal.
            QVERIFY(m_link->InitDevice("Serial"));
            m_fake = nullptr;
        } else {
            auto fake = std::make_unique<CFakeDevice>();
            // The raw pointer is taken before ownership moves into the link.
            m_fake = fake.get();
            m_link->AttachDevice(std::move(fake));
        }
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        // The status bar outlives every view; cleanup resets it only after the view.
        m_view->SetStatusBar(m_statusBar.get());
    }
    // qobject_cast yields null when the control is not of type T, so a wrong type fails at the
    // caller's check.
    template <typename T> T* Control(int id) const { return qobject_cast<T*>(m_view->Control(id)); }
    int Lines() const { return m_view->LogList().Model().LineCount(); }
    // Posted, not sent: the message is handled only when the event loop runs, which is why callers
    // wait with QTRY_ macros.
    void Post(UINT message, WPARAM wParam, LPARAM lParam) {
        m_view->NotifyTarget().PostMessage(message, wParam, lParam);
    }
    // at() fails loudly when fewer messages were shown than expected.
    QString ShownText(std::size_t index) const {
        return QString::fromStdString(m_messages->Messages().at(index).message.text);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The settings are never loaded from this path, so every test starts from the store's
        // defaults.
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        // Log files go into the temporary folder; the path keeps its trailing slash.
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
        MakeView();
    }
    // The view is released before the link and the status bar it uses.
    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
        QApplication::setFont(m_desktopFont);
    }
    void initTestCase() { m_desktopFont = QApplication::font(); }

    // Each control must exist. Its enabled state depends on whether its function is pending, and
    // "Enable Filter" is always off at start.
    void everyControlOfTheFormIsThere() {
        for (int id : kAllControls) {
            QWidget* control = m_view->Control(id);
            QVERIFY2(control, qPrintable(QString::number(id)));
            // Functions of later versions are shown but not offered; "Enable Filter" waits
            // for a criterion.
            QCOMPARE(control->isEnabled(),
                     !CCorvaneView::IsPending(id) && id != CCorvaneView::IDC_ENABLE_FILTER);
        }
        // An id that names no control yields null.
        QVERIFY(!m_view->Control(1));
        QVERIFY(m_view->Control(CCorvaneView::IDC_REFRESH)->isHidden());
        QVERIFY(Control<QComboBox>(CCorvaneView::IDC_PORT)->isEditable());
        QCOMPARE(Control<QPushButton>(CCorvaneView::IDC_CONNECT)->text(),
                 QStringLiteral("&Connect"));
        QCOMPARE(Control<QPushButton>(CCorvaneView::IDC_CLEAR_ALL)->text(),
                 QStringLiteral("Clear &All"));
        QCOMPARE(Control<QPushButton>(CCorvaneView::IDC_DETECT)->text(), QStringLiteral("D&etect"));

        auto* module = Control<QComboBox>(CCorvaneView::IDC_MODULE);
        QCOMPARE(module->count(), 3);
        QCOMPARE(module->itemText(0), QStringLiteral("Transceiver/Receiver"));
        QCOMPARE(module->itemText(1), QStringLiteral("ZPK (receiver - shows subtelegrams)"));
        QCOMPARE(module->itemText(2), QStringLiteral("XTRLAB (transrceiver for laboratory)"));
        QCOMPARE(module->currentIndex(), 0);

        // The statistics list has 19 columns, the filter list 5 and the log list 45.
        QCOMPARE(m_view->StatModel().ColumnCount(), 19);
        QCOMPARE(m_view->FilterModel().ColumnCount(), 5);
        QCOMPARE(m_view->LogList().Model().ColumnCount(), 45);
        QVERIFY(m_view->LogView().ColumnWidth(3) > 0);
        QCOMPARE(m_view->LogView().ColumnWidth(7), 0); // NumOfSubTel only for the ZPK receiver
        QVERIFY(Control<QCheckBox>(CCorvaneView::IDC_LOG_CSV)->isChecked());
        QVERIFY(!Control<QCheckBox>(CCorvaneView::IDC_LOG_RAW_BYTES)->isChecked());
    }

    // A stored port of "fake" makes the fake device's only port, "fake0", the one selected.
    void thePortListSelectsTheStoredPortAndTakesTypedPaths() {
        m_settings->m_sComPortNum = "fake";
        MakeView();
        auto* port = Control<QComboBox>(CCorvaneView::IDC_PORT);
        QCOMPARE(port->count(), 1);
        QCOMPARE(port->currentText(), QStringLiteral("fake0"));

        // A typed path that is not in the list is taken as the port and stored in the settings.
        m_view->PreselectPort(QStringLiteral("/dev/serial/by-id/usb-FTDI-if00-port0"));
        QCOMPARE(m_view->PortText(), QStringLiteral("/dev/serial/by-id/usb-FTDI-if00-port0"));
        QCOMPARE(m_settings->m_sComPortNum, std::string("/dev/serial/by-id/usb-FTDI-if00-port0"));
        // Choosing a listed port again selects its entry.
        m_view->PreselectPort(QStringLiteral("fake0"));
        QCOMPARE(port->currentIndex(), 0);
    }

    // A log folder that does not exist is replaced by the current directory.
    void aMissingLogFolderFallsBackToTheCurrentDirectory() {
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/no-such-folder/Log";
        MakeView();
        QCOMPARE(m_settings->m_sLogFilePath, QDir::currentPath().toStdString() + "/");
        // An existing folder given without a slash gets one appended.
        m_settings->m_sLogFilePath = m_dir->path().toStdString();
        MakeView();
        QCOMPARE(m_settings->m_sLogFilePath, m_dir->path().toStdString() + "/");
    }

    void theCommandTableComesFromTheCurrentFolderOrBesideTheProgram() {
        // The build puts the shipped table beside the programs, as an installation does.
        const QString previous = QDir::currentPath();
        // The guard restores the working directory even when a QVERIFY below returns early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        QVERIFY(QDir::setCurrent(m_dir->path()));
        MakeView();
        // With no table in the current folder, the table beside the program is used.
        const CCommandNameTable::Entry* read = m_view->Engine().CommandNames().Find(0x58, 5);
        QVERIFY(read);
        QCOMPARE(read->name, std::string("RD_IDBASE"));

        // A table in the current folder wins.
        QFile own(m_dir->filePath(QStringLiteral("CmdInterpret.ini")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        // One line, so the count below shows that this table replaces the shipped one entirely.
        own.write("MY_READ 58 1 5\n");
        own.close();
        MakeView();
        QCOMPARE(m_view->Engine().CommandNames().Entries().size(), std::size_t{1});
        QCOMPARE(m_view->Engine().CommandNames().Find(0x58, 5)->name, std::string("MY_READ"));
    }

    // A port that does not exist must leave the form ready for another try.
    void aBadPortShowsTheLibrarysMessageAndStaysDisconnected() {
        MakeView(true);
        m_view->PreselectPort(QStringLiteral("/dev/corvane-no-such-port"));
        QTest::mouseClick(Control<QPushButton>(CCorvaneView::IDC_CONNECT), Qt::LeftButton);
        // Exactly one warning carries the library's caption and text.
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.caption,
                 std::string("CRITICAL ERROR MODUL SERIAL"));
        QCOMPARE(ShownText(0),
                 QStringLiteral("Selected port not found\n\nPort: /dev/corvane-no-such-port"));
        QCOMPARE(m_messages->Messages()[0].message.icon, EMessageIcon::Warning);
        QVERIFY(!m_view->IsConnected());
        // The new log file is still pending, because no connect of this run has succeeded.
        QVERIFY(m_view->IsNewLogFilePending());
        QCOMPARE(Control<QPushButton>(CCorvaneView::IDC_CONNECT)->text(),
                 QStringLiteral("&Connect"));
        QVERIFY(m_view->Control(CCorvaneView::IDC_PORT)->isEnabled());
        QVERIFY(!m_link->IsReceiveingThreadRunning());
        // Neither this try nor the next leaves a file holding only a header.
        QTest::mouseClick(Control<QPushButton>(CCorvaneView::IDC_CONNECT), Qt::LeftButton);
        // The second failed try shows its own message.
        QCOMPARE(m_messages->Messages().size(), std::size_t{2});
        // Neither failure left any log file in the folder.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("CorvaneLog*")}, QDir::Files),
                 QStringList());
    }

    void connectingToAPseudoTerminalShowsReceivedTelegrams() {
        CPseudoTerminal pty;
        QVERIFY(pty.IsOpen());
        MakeView(true);
        // The slave side of the pseudo terminal serves as the serial port.
        m_view->PreselectPort(QString::fromStdString(pty.SlavePath()));
        QVERIFY(m_view->Connect());
        QVERIFY(m_view->IsConnected());
        QVERIFY(m_messages->Messages().empty());
        QCOMPARE(Control<QPushButton>(CCorvaneView::IDC_CONNECT)->text(),
                 QStringLiteral("Dis&connect"));
        // While connected, the port, the module type and the CSV choice cannot change.
        for (int id : {CCorvaneView::IDC_PORT, CCorvaneView::IDC_MODULE, CCorvaneView::IDC_LOG_CSV})
            QVERIFY(!m_view->Control(id)->isEnabled());
        QVERIFY(m_statusBar->StatusText(CMonitorStatusBar::PART_START_TIME) !=
                QLatin1String(CMonitorStatusBar::NO_TIME));

        // The frame is written on the master side and reaches the view through the receive thread.
        QVERIFY(pty.Write(RadioFrame(0x07, 0x01020304, 0x0012AB34, 0x00)));
        // Up to ten seconds for the receive thread to deliver the line.
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 1, 10000);
        const CLogListModel& model = m_view->LogList().Model();
        QCOMPARE(model.ItemText(0, CLogList::COL_NR), QStringLiteral("1"));
        QCOMPARE(model.ItemText(0, CLogList::COL_TYPE), QStringLiteral("RRT"));
        // The frame's id and data come back as hexadecimal texts.
        QCOMPARE(model.ItemText(0, CLogList::COL_ID), QStringLiteral("0x12AB34"));
        QCOMPARE(model.ItemText(0, CLogList::COL_DATA), QStringLiteral("0x01020304"));

        m_view->Disconnect();
        QVERIFY(!m_view->IsConnected());
        QVERIFY(m_messages->Messages().empty());
        QCOMPARE(Control<QPushButton>(CCorvaneView::IDC_CONNECT)->text(),
                 QStringLiteral("&Connect"));
        QVERIFY(m_view->Control(CCorvaneView::IDC_PORT)->isEnabled());
        QVERIFY(m_view->Control(CCorvaneView::IDC_MODULE)->isEnabled());
        // The log file format is fixed once the first connect of the run succeeded.
        QVERIFY(!m_view->Control(CCorvaneView::IDC_LOG_CSV)->isEnabled());
        // After a successful connect, no new log file is pending any more.
        QVERIFY(!m_view->IsNewLogFilePending());
        QVERIFY(!m_link->IsDeviceOpen());
    }

    void publishingBeginsAtConnectEndsAtDisconnectAndARefusalIsShown() {
        RecordingPublishSink sink;
        // The sink is set before connecting, because Begin is called at connect.
        m_view->SetPublishSink(&sink);
        QVERIFY(m_view->Connect());
        QCOMPARE(sink.begun, 1);
        QVERIFY(m_messages->Messages().empty());
        m_fake->Feed(RadioFrame(0x07, 0x11, 0x22, 0x00));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 1, 10000);
        // The fed telegram reaches the sink with its id.
        QCOMPARE(sink.published, std::vector<DWORD>{0x22});
        m_view->Disconnect();
        QCOMPARE(sink.ended, 1);

        // The second connect gets a refusal, which must be shown while receiving carries on.
        sink.refusal = "Site publishing stays off: the site address names no site.";
        QVERIFY(m_view->Connect());
        QCOMPARE(sink.begun, 2);
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.caption, std::string("Site publishing"));
        QCOMPARE(m_messages->Messages()[0].message.text, sink.refusal);
        QCOMPARE(m_messages->Messages()[0].message.icon, EMessageIcon::Warning);
        QVERIFY(m_view->IsConnected()); // receiving goes on without publishing
        m_view->Disconnect();
        // The sink is a local of this test, so the view must stop using it before the test
        // returns.
        m_view->SetPublishSink(nullptr);
    }

    void theToggleMessageConnectsAndDisconnects() {
        // The same message connects when disconnected and disconnects when connected.
        Post(UM_TOGGLE_LINK, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->IsConnected(), 5000);
        m_fake->Feed(RadioFrame(0x07, 0x11, 0x22, 0x00));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 1, 10000);
        Post(UM_TOGGLE_LINK, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->IsConnected(), 5000);
        // Disconnecting closes the fake device.
        QVERIFY(!m_fake->IsDeviceOpen());
    }

    void aFullReceiveBufferCountsAnOverrun() {
        Post(UM_RECEIVE_ERROR, TelegramStructure::ERR_BUFFER_OVERFLOW, 0);
        Post(UM_RECEIVE_ERROR, 605, 0); // other codes are not counted
        // Only the buffer-overflow code is counted as an overrun.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->ErrorCounters().m_errOverrun, DWORD{1}, 5000);
        // Handles the second posted message too, so the sum of 1 shows that it was not counted
        // anywhere.
        QCoreApplication::processEvents();
        QCOMPARE(m_view->ErrorCounters().Sum(), std::uint64_t{1});
        QVERIFY(m_statusBar->IsStatusIconOn(CMonitorStatusBar::PART_ICON_RAW_OVERFLOW));
        // The error total is shown with seven digits.
        QCOMPARE(m_statusBar->StatusText(CMonitorStatusBar::PART_ERRORS),
                 QStringLiteral("0000001"));
    }

    void aReceiveErrorIsCountedWithoutALine() {
        // A telegram carrying only a sync error.
        BasicTelegram broken;
        broken.m_errorCode = TelegramStructure::ERR_SYNC;
        // It is counted as an error but adds no log line.
        m_view->ProcessTelegram(broken);
        QCOMPARE(m_view->ErrorCounters().m_errSync, DWORD{1});
        QCOMPARE(Lines(), 0);
        QVERIFY(m_statusBar->IsStatusIconOn(CMonitorStatusBar::PART_ICON_ERRORS));
        QCOMPARE(m_statusBar->StatusText(CMonitorStatusBar::PART_ERRORS),
                 QStringLiteral("0000001"));
    }

    void theUpdateNoticeBecomesAnInfoLine() {
        // The text arrives in the LPARAM as a string allocated with new; the test keeps no pointer
        // to it.
        Post(UM_UPDATE_NOTICE, 0,
             reinterpret_cast<LPARAM>(new std::string(
                 "New update available for Corvane! For more information in Help->Check for "
                 "updates...")));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 1, 5000);
        QCOMPARE(m_view->LogList().Model().ItemText(0, 1), QStringLiteral("INFO"));
        QCOMPARE(m_view->LogList().Model().ItemText(0, 3),
                 QStringLiteral("New update available for Corvane! For more information in "
                                "Help->Check for updates..."));
        // Info lines get no line number.
        QCOMPARE(m_view->LogList().Model().ItemText(0, 0), QString());
    }

    void sentTelegramsFollowTheShowSettings() {
        // With both kinds hidden, only kind 7 of the three is expected to appear.
        m_settings->m_bShowTRT = 0;
        m_settings->m_bShowTCT = 0;
        Post(UM_TELEGRAM_SENT, 0, reinterpret_cast<LPARAM>(new BasicTelegram(SentTelegram(3))));
        Post(UM_TELEGRAM_SENT, 0, reinterpret_cast<LPARAM>(new BasicTelegram(SentTelegram(5))));
        Post(UM_TELEGRAM_SENT, 0, reinterpret_cast<LPARAM>(new BasicTelegram(SentTelegram(7))));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 1, 5000); // only the on-air telegram (kind 7)
        // Handles any late message, so a count still at 1 shows that kinds 3 and 5 were dropped,
        // not just slow.
        QCoreApplication::processEvents();
        QCOMPARE(Lines(), 1);
        QCOMPARE(m_view->LogList().Model().ItemText(0, CLogList::COL_TYPE), QStringLiteral("TCT"));

        // Showing TRT lets kind 3 through; its type name fills the product-type column.
        m_settings->m_bShowTRT = 1;
        Post(UM_TELEGRAM_SENT, 0, reinterpret_cast<LPARAM>(new BasicTelegram(SentTelegram(3))));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(), 2, 5000);
        QCOMPARE(m_view->LogList().Model().ItemText(1, CLogList::COL_TYPE), QStringLiteral("TRT"));
        QCOMPARE(m_view->LogList().Model().ItemText(1, CLogList::COL_PRODTYPE),
                 QStringLiteral("TRANSMIT RADIO TELEGRAM"));
    }

    void theModuleTypeSetsTheSubtelegramColumns() {
        auto* module = Control<QComboBox>(CCorvaneView::IDC_MODULE);
        // Index 1 selects the ZPK receiver, id 1, and stores its name in the settings.
        module->setCurrentIndex(1);
        QCOMPARE(m_view->CurrentModuleType().m_id, DWORD{1});
        QCOMPARE(m_settings->m_sReceiverType, std::string("ZPK (receiver - shows subtelegrams)"));
        const int shown = m_view->LogView().ColumnWidth(CLogList::COL_NUMSUBTEL);
        // The subtelegram column becomes wide enough for two digits.
        QVERIFY(shown >= NeededWidth(m_view->LogView(), QStringLiteral("99")));
        // This raw column, shown only with the ZPK module, takes the same width as the subtelegram
        // column.
        QCOMPARE(m_view->LogView().ColumnWidth(13 + 14), shown);
        QVERIFY(m_view->StatView().ColumnWidth(monitor::STAT_COL_MAXSUB) > 0);
        // Going back to index 0 hides both lists' subtelegram columns again.
        module->setCurrentIndex(0);
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_NUMSUBTEL), 0);
        QCOMPARE(m_view->StatView().ColumnWidth(monitor::STAT_COL_MAXSUB), 0);

        // The stored type is selected at start.
        MakeView();
        QCOMPARE(Control<QComboBox>(CCorvaneView::IDC_MODULE)->currentIndex(), 0);
        m_settings->m_sReceiverType = "XTRLAB (transrceiver for laboratory)";
        MakeView();
        QCOMPARE(Control<QComboBox>(CCorvaneView::IDC_MODULE)->currentIndex(), 2);
    }

    void pluginColumnsGetTheirWidthAndRestoreResetsWidths() {
        const int productWidth = m_view->LogView().ColumnWidth(3);
        // No width is stored for the product-type column at the start.
        QVERIFY(!m_settings->m_LogColumnWidths.Find("ProdType"));
        // A plug-in column is added after the named columns, as index 13, with its own width of
        // 66.
        QCOMPARE(m_view->AddLogColumn("Temp", "Temperature", 66), 13);
        QCOMPARE(m_view->LogView().ColumnWidth(13), 66);
        QCOMPARE(m_view->AddLogLine({"", "a", "b"}, 0), 3);
        QCOMPARE(Lines(), 1);

        // Sets both the shown width and a stored width, so Restore must undo both.
        m_view->LogView().SetColumnWidth(3, 200);
        m_settings->m_LogColumnWidths.Set("ProdType", 200);
        QTest::mouseClick(Control<QPushButton>(CCorvaneView::IDC_RESTORE), Qt::LeftButton);
        // Restore empties the stored width table.
        QVERIFY(m_settings->m_LogColumnWidths.Empty());
        QCOMPARE(m_view->LogView().ColumnWidth(3), productWidth);
        QCOMPARE(m_view->LogView().ColumnWidth(13), 66); // the plug-in's own width
    }

    void defaultWidthsShowTheCellTextsInTheListsFont_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::newRow("desktop font") << QString() << 0.0;
        QTest::newRow("fixed pitch, small") << QStringLiteral("Noto Sans Mono") << 7.0;
        QTest::newRow("fixed pitch") << QStringLiteral("Noto Sans Mono") << 10.0;
        QTest::newRow("proportional") << QStringLiteral("Nimbus Sans") << 9.0;
        QTest::newRow("proportional, large") << QStringLiteral("DejaVu Sans") << 16.0;
    }
    // Whatever font the lists get, the defaults hold the texts their columns are made for.
    void defaultWidthsShowTheCellTextsInTheListsFont() {
        QFETCH(QString, family);
        QFETCH(qreal, points);
        // An empty family keeps the desktop font.
        if (!family.isEmpty()) {
            QFont font(family);
            font.setPointSizeF(points);
            QApplication::setFont(font);
        }
        // The view goes before the stored widths are cleared, and the new view is built in the new
        // font with only default widths.
        m_view.reset();
        m_settings->m_LogColumnWidths.Clear();
        MakeView();

        const std::vector<std::pair<int, QString>> logTexts{
            {CLogList::COL_TIME, QStringLiteral("23:59:59.999")},
            {CLogList::COL_DATE, QStringLiteral("31.12.2024")},
            {CLogList::COL_DATA, QStringLiteral("0xFFFFFFFF")},
            {CLogList::COL_ID, QStringLiteral("0xFFFFFFFF")},
            {CLogList::COL_PRODTYPE, QStringLiteral("U2S-WHG40#")},
            {CLogList::COL_STATUS, QStringLiteral("0x3F")},
            {CLogList::NAMED_COLUMNS, QStringLiteral("0xA5")},
            {CLogList::NAMED_COLUMNS + CLogList::RAW_COLUMNS - 1, QStringLiteral("0xFF")},
        };
        const CLogListView& log = m_view->LogView();
        // Each default width must hold its text in the list's own font.
        for (const auto& [column, text] : logTexts)
            QVERIFY2(log.ColumnWidth(column) >= NeededWidth(log, text),
                     qPrintable(QStringLiteral("log column %1, %2 pixels for \"%3\" (%4)")
                                    .arg(column)
                                    .arg(log.ColumnWidth(column))
                                    .arg(text, log.font().toString())));

        const std::vector<std::pair<int, QString>> statTexts{
            {monitor::STAT_COL_TIME, QStringLiteral("23:59:59.999")},
            {monitor::STAT_COL_DATE, QStringLiteral("31.12.2024")},
            {monitor::STAT_COL_DATA, QStringLiteral("0xFFFFFFFF")},
            {monitor::STAT_COL_ID, QStringLiteral("0xFFFFFFFF")},
            {monitor::STAT_COL_TYPE, QStringLiteral("U2S-WHG40#")},
            {monitor::STAT_COL_CHOICE, QStringLiteral("0x4")},
            {monitor::STAT_COL_STATUS, QStringLiteral("0x3F")},
            {monitor::STAT_COL_FLAGS, QStringLiteral("00000")},
        };
        const CLogListView& stat = m_view->StatView();
        for (const auto& [column, text] : statTexts)
            QVERIFY2(stat.ColumnWidth(column) >= NeededWidth(stat, text),
                     qPrintable(QStringLiteral("statistics column %1, %2 pixels for \"%3\" (%4)")
                                    .arg(column)
                                    .arg(stat.ColumnWidth(column))
                                    .arg(text, stat.font().toString())));
    }

    void storedWidthsAreUsedAsTheyAre() {
        // The default of the date column, taken while no width is stored.
        const int defaultDate = m_view->LogView().ColumnWidth(CLogList::COL_DATE);
        // Settings are read when the form is built, so the view is released first.
        m_view.reset();
        m_settings->m_LogColumnWidths.Set("Time", 61);
        // A copy that proves building the view leaves the stored table unchanged.
        const monitor::CColumnWidthTable stored = m_settings->m_LogColumnWidths;
        MakeView();
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_TIME), 61);
        // A column without a stored width shows its default.
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_DATE), defaultDate);
        // The table is compared as a whole after the view has loaded it.
        QCOMPARE(m_settings->m_LogColumnWidths, stored);
    }

    void autofitWidthsAreSavedAtExitAndComeBack() {
        const QString ini = m_dir->filePath(QStringLiteral("Corvane.ini"));
        // Loads real settings from the ini file in the temporary folder, as at a program start.
        const auto loadSettings = [&] {
            m_settings =
                std::make_unique<CSettingsStore>(ini.toStdString(), m_dir->path().toStdString());
            m_settings->LoadAll();
            m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        };
        // The view refers to the current settings, so it goes before they are replaced.
        m_view.reset();
        loadSettings();
        MakeView();
        // One line gives Autofit content to fit.
        m_view->ProcessTelegram(OldTelegram(0x0A, 1));
        const std::vector<int> defaults = ColumnWidths(m_view->LogView());
        QTest::mouseClick(Control<QPushButton>(CCorvaneView::IDC_AUTOFIT_LOG), Qt::LeftButton);
        const std::vector<int> fitted = ColumnWidths(m_view->LogView());
        // Autofit must actually change at least the time column, or the final comparison would
        // prove nothing.
        QVERIFY(fitted[CLogList::COL_TIME] != defaults[CLogList::COL_TIME]);

        // The view is destroyed before SaveAll, as at the end of the program.
        m_view.reset(); // the end of the program
        QVERIFY(m_settings->SaveAll());
        loadSettings();
        MakeView();
        // After a reload and a new form, every column shows the fitted width.
        QCOMPARE(ColumnWidths(m_view->LogView()), fitted);
    }

    void theContextMenuHidesColumnsAndCopiesRawBytes() {
        // Cell 5 is the ID column; cells 13 and 14 are the first two raw bytes.
        std::vector<std::string> texts(15);
        texts[5] = "0x1234";
        texts[13] = "0xA5";
        texts[14] = "0x5A";
        m_view->AddLogLine(texts, 0);
        std::unique_ptr<QMenu> menu(m_view->CreateLogContextMenu(0, CLogList::COL_ID, nullptr));
        QStringList texts2;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts2 << action->text();
        QCOMPARE(texts2, (QStringList{QStringLiteral("Add to filter: '0x1234'"),
                                      QStringLiteral("Hide column: 'ID (hex)'"),
                                      QStringLiteral("Copy to CLIP CSL"),
                                      QStringLiteral("Copy to CLIP Term"),
                                      QStringLiteral("Copy to CLIP Raw")}));
        // The last action copies the raw bytes, each followed by a space.
        menu->actions().last()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0xA5 0x5A "));
        // Index 1 is "Hide column", which hides the ID column by setting its width to 0.
        menu->actions()[1]->trigger();
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_ID), 0);

        // The time column is no filter column, so "Add to filter" shows no text and is disabled.
        std::unique_ptr<QMenu> other(m_view->CreateLogContextMenu(0, CLogList::COL_TIME, nullptr));
        QCOMPARE(other->actions()[0]->text(), QStringLiteral("Add to filter:"));
        QVERIFY(!other->actions()[0]->isEnabled());
        std::unique_ptr<QMenu> empty(m_view->CreateLogContextMenu(0, CLogList::COL_DATA, nullptr));
        QVERIFY(!empty->actions()[0]->isEnabled()); // a filter column, but an empty cell
    }

    void addToFilterFillsTheFirstFreeCellAndSwitchesTheFilterOn() {
        std::vector<std::string> texts(6);
        texts[CLogList::COL_ID] = "0x1234";
        m_view->AddLogLine(texts, 0);
        texts[CLogList::COL_ID] = "0xBEEF";
        m_view->AddLogLine(texts, 0);
        auto* enable = Control<QCheckBox>(CCorvaneView::IDC_ENABLE_FILTER);
        // With no criterion, the filter cannot be switched on.
        QVERIFY(!enable->isEnabled());

        // Each trigger fills the next free row of the filter: the first line's ID goes to row 0,
        // the second's to row 1.
        for (int line : {0, 1}) {
            std::unique_ptr<QMenu> menu(
                m_view->CreateLogContextMenu(line, CLogList::COL_ID, nullptr));
            QVERIFY(menu->actions()[0]->isEnabled());
            menu->actions()[0]->trigger();
        }
        const CLogListModel& filter = m_view->FilterModel();
        QCOMPARE(filter.ItemText(0, monitor::FILTER_COL_ID), QStringLiteral("0x1234"));
        QCOMPARE(filter.ItemText(1, monitor::FILTER_COL_ID), QStringLiteral("0xBEEF"));
        QCOMPARE(filter.ItemText(0, monitor::FILTER_COL_DATA), QString());
        // The first criterion enables the check box, checks it and renames it.
        QVERIFY(enable->isEnabled());
        QVERIFY(enable->isChecked());
        QCOMPARE(enable->text(), QStringLiteral("Disable filter"));

        // Only telegrams of those senders reach the list now.
        const CLogListModel& log = m_view->LogList().Model();
        const int before = log.LineCount();
        // Sender 0x5555 is in no filter row and is dropped; 0xBEEF passes.
        BasicTelegram other = SentTelegram(0);
        other.m_errorCode = TelegramStructure::RESULT_OK;
        other.m_id = 0x5555;
        m_view->ProcessTelegram(other);
        QCOMPARE(log.LineCount(), before);
        other.m_id = 0xBEEF;
        m_view->ProcessTelegram(other);
        QCOMPARE(log.LineCount(), before + 1);

        // Deleting all criteria empties the filter and disables and unchecks the box.
        QTest::mouseClick(Control<QPushButton>(CCorvaneView::IDC_DELETE_ALL), Qt::LeftButton);
        QCOMPARE(filter.ItemText(0, monitor::FILTER_COL_ID), QString());
        QVERIFY(!enable->isEnabled());
        QVERIFY(!enable->isChecked());
    }

    void clearingTheLogWindowRestartsTheNumbering() {
        // The number cell is left empty and filled by the list.
        m_view->AddLogLine({"", "a"}, 0);
        m_view->AddLogLine({"", "b"}, 0);
        // The Clear Log button empties the list, but the next line still gets number 3.
        QTest::mouseClick(Control<QPushButton>(CCorvaneView::IDC_CLEAR_LOG), Qt::LeftButton);
        QCOMPARE(Lines(), 0);
        m_view->AddLogLine({"", "c"}, 0);
        QCOMPARE(m_view->LogList().Model().ItemText(0, 0), QStringLiteral("3"));
        // ClearLogWindow restarts the numbering at 1.
        m_view->ClearLogWindow();
        m_view->AddLogLine({"", "d"}, 0);
        QCOMPARE(m_view->LogList().Model().ItemText(0, 0), QStringLiteral("1"));
    }

    void theTimeLimitIsEditedInTheSortedStatisticsList() {
        // Three senders arrive in the order 0xA, 0xB, 0xC, so the engine holds them in that order.
        for (DWORD id : {0x0A, 0x0B, 0x0C}) {
            BasicTelegram telegram = SentTelegram(0);
            telegram.m_errorCode = TelegramStructure::RESULT_OK;
            telegram.m_id = id;
            m_view->ProcessTelegram(telegram);
        }
        CLogListModel& stat = m_view->StatModel();
        QCOMPARE(stat.LineCount(), 3);
        stat.sort(monitor::STAT_COL_ID, Qt::DescendingOrder); // 0xC, 0xB, 0xA
        QCOMPARE(stat.ItemText(0, monitor::STAT_COL_ID), QStringLiteral("0xC"));

        // The edit of the first shown line goes to the entry of sender 0xC.
        emit m_view->StatView().EditEnded(0, monitor::STAT_COL_TLIMIT, QStringLiteral("250"));
        QCOMPARE(stat.ItemText(0, monitor::STAT_COL_TLIMIT), QStringLiteral("250"));
        QCOMPARE(stat.ItemText(2, monitor::STAT_COL_TLIMIT), QString());
        const auto& lines = m_view->Engine().StatLines().Lines();
        QCOMPARE(lines[2].cells[monitor::STAT_COL_TLIMIT], std::string("250"));
        QCOMPARE(lines[0].cells[monitor::STAT_COL_TLIMIT], std::string());

        // A refused text changes nothing.
        emit m_view->StatView().EditEnded(0, monitor::STAT_COL_TLIMIT, QStringLiteral("12x"));
        QCOMPARE(stat.ItemText(0, monitor::STAT_COL_TLIMIT), QStringLiteral("250"));
        QCOMPARE(lines[2].cells[monitor::STAT_COL_TLIMIT], std::string("250"));
        // Other columns are not edited.
        emit m_view->StatView().EditEnded(0, monitor::STAT_COL_ID, QStringLiteral("0x1"));
        QCOMPARE(stat.ItemText(0, monitor::STAT_COL_ID), QStringLiteral("0xC"));
    }

    void aTimeLimitBeingTypedSurvivesRefreshesOfItsLine_data() {
        QTest::addColumn<QString>("limitBefore");
        QTest::addColumn<QString>("typed");
        QTest::newRow("first limit") << QString() << QStringLiteral("7000");
        // Once with no limit, and once with a limit already counting violations while a new one is
        // typed.
        QTest::newRow("new limit while violations are counted")
            << QStringLiteral("100") << QStringLiteral("250");
    }
    void aTimeLimitBeingTypedSurvivesRefreshesOfItsLine() {
        QFETCH(QString, limitBefore);
        QFETCH(QString, typed);
        // The old receive time makes any limit already exceeded.
        m_view->ProcessTelegram(OldTelegram(0x0A, 1));
        CLogListModel& stat = m_view->StatModel();
        if (!limitBefore.isEmpty())
            emit m_view->StatView().EditEnded(0, monitor::STAT_COL_TLIMIT, limitBefore);
        QCOMPARE(stat.ItemText(0, monitor::STAT_COL_TLIMIT), limitBefore);
        // The form must be shown and exposed before a cell editor can open.
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        CLogListView& view = m_view->StatView();
        const QModelIndex cell = stat.index(0, monitor::STAT_COL_TLIMIT);
        view.setCurrentIndex(cell);
        view.edit(cell);
        QVERIFY(view.IsEditing());
        auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
        QVERIFY(editor != nullptr);
        // Selecting everything makes the typed keys replace the old limit.
        editor->selectAll();
        QTest::keyClicks(editor, typed);

        // Telegrams of the sender, and the poll, which counts a violation when a limit is set.
        m_view->ProcessTelegram(OldTelegram(0x0A, 2));
        QCOMPARE(editor->text(), typed);
        m_view->PollReceiveBuffer();
        QCOMPARE(editor->text(), typed);
        m_view->ProcessTelegram(OldTelegram(0x0A, 3));
        QCOMPARE(editor->text(), typed);
        m_view->PollReceiveBuffer();
        QCOMPARE(editor->text(), typed);
        // With a limit set, the polls above counted violations, which are exactly the refreshes
        // the editor must survive.
        if (!limitBefore.isEmpty())
            QVERIFY(m_view->Engine().Statistics().Entries().at(0).m_violationCount > 0);

        // Return commits the edit; the limit is then stored as a number.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view.IsEditing());
        QCOMPARE(m_view->Engine().Statistics().Entries().at(0).m_timeLimit, typed.toInt());
        QCOMPARE(stat.ItemText(0, monitor::STAT_COL_TLIMIT), typed);
    }

    void theCheckBoxesAreBoundToTheSettings() {
        // Each box writes its state to its setting at once, as 0 or 1.
        Control<QCheckBox>(CCorvaneView::IDC_LOG_CSV)->setChecked(false);
        QCOMPARE(m_settings->m_bFileExcel, 0);
        Control<QCheckBox>(CCorvaneView::IDC_LOG_RAW_BYTES)->setChecked(true);
        QCOMPARE(m_settings->m_bFileAddSerialProtocolToLogFile, 1);
        Control<QCheckBox>(CCorvaneView::IDC_AUTOSCROLL_LOG)->setChecked(false);
        QCOMPARE(m_settings->m_bAutoscrollLog, 0);
        Control<QCheckBox>(CCorvaneView::IDC_AUTOSCROLL_STAT)->setChecked(true);
        QCOMPARE(m_settings->m_bAutoscrollStat, 1);
    }
};

QTEST_MAIN(CorvaneViewTest)
#include "CorvaneViewTest.moc"
