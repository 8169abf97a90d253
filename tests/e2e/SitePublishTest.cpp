// Publishing to a site on a real broker from the monitor window (against the simulator on a
// pseudo-terminal) and from corvane-logger --mqtt (against a simulator replaying the same
// frames):
// - every kind of telegram the module simulator sends: each message validates against the
//   published schema, describes its frame field by field (a switch telegram too, whose log
//   line shows the choice index instead of the ORG byte) and reaches a site view's log file
//   under its receiver;
// - a broker named by a host name whose name server does not answer: the window connects,
//   receives and disconnects as ever, and publishes once the name is found.

#include "ChildProgram.h"
#include "support/BlockingResolver.h"
#include "support/SiteCollector.h"
#include "support/SiteSchemaValidator.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulesim/FrameBuilder.h"
#include "modulesim/FrameText.h"
#include "modulesim/ModuleSimulator.h"
#include "modulesim/VirtualSender.h"
#include "monitor/ChoiceIndex.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "site/broker/MosquittoClient.h"
#include "site/broker/SiteSubscriber.h"
#include "site/publish/SitePublishSettings.h"
#include "site/publish/SitePublishSink.h"
#include "site/testing/TestBroker.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using nlohmann::json;
using TelegramStructure::BasicTelegram;

namespace {

// The site name goes into both the broker URL and the topic corvane/<site>/+/telegram.
constexpr const char* kSite = "works";
constexpr int kTimeoutMs = 60000;

// Yields empty text when the file cannot be opened, as with a child's output that was never
// written.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The simulator's devices, each through its own cycle (the temperature sensor's teach-in
// first), and the switch forms its devices leave out, so that every choice index comes:
// 1 T1S and 2 U1S (one-rocker switches), 3 T2S (the pushbutton, rockers A and B, pressed and
// released, first sent and repeated), 4 U2S (the window handle in all positions).
std::vector<std::vector<BYTE>> SimulatorFrames() {
    using modulesim::SenderKind;
    // The telegram counts 2+4+4+2+3 give 15 frames. The two added switch frames bring the total to
    // 17. The temperature sensor's frames are indices 12 to 14: its teach-in at 12, then data at
    // 13 and 14.
    const struct {
        SenderKind kind;
        DWORD id;
        int telegrams;
    } devices[] = {
        {SenderKind::Pushbutton, 0x0021B001, 2},   {SenderKind::Repeated, 0x0021B002, 4},
        {SenderKind::WindowHandle, 0x0021B003, 4}, {SenderKind::Contact, 0x0021B004, 2},
        {SenderKind::Temperature, 0x0021B005, 3},
    };
    std::vector<std::vector<BYTE>> frames;
    // A fixed seed makes the frame list the same on every call, so the replay file and the
    // window's simulator carry identical bytes.
    std::mt19937 rng(7);
    for (const auto& device : devices) {
        modulesim::VirtualSender sender({device.kind, device.id, 1000, 0});
        // The pause each telegram asks for is ignored: the frames are sent back to back.
        std::chrono::milliseconds pause{};
        for (int n = 0; n < device.telegrams; ++n)
            frames.push_back(modulesim::buildRadioFrame(sender.next(rng, pause)));
    }
    // Added outside the device cycles so the choice indices 1 and 2 also occur.
    frames.push_back(modulesim::buildRadioFrame(
        {TelegramStructure::ORG_RPS, 0x50000000, 0x0021B006, 0x10})); // T1S
    frames.push_back(modulesim::buildRadioFrame(
        {TelegramStructure::ORG_RPS, 0x00000000, 0x0021B007, 0x00})); // U1S
    return frames;
}

// Uppercase two-digit hex of bytes[from, to), with separator only between bytes: {0x0A, 0xB1} with
// " " gives "0A B1". digits holds two digits plus the terminator.
std::string Hex(const std::vector<BYTE>& bytes, std::size_t from, std::size_t to,
                const char* separator = "") {
    std::string text;
    char digits[3];
    for (std::size_t i = from; i < to; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i > from)
            text += separator;
        text += digits;
    }
    return text;
}

// The frame as the receiving thread decodes it.
BasicTelegram Decoded(const std::vector<BYTE>& frame) {
    // The frame must fit in m_serialTelegram. The length comes from byte 2's low five bits, so
    // 0x8B gives 11.
    BasicTelegram t;
    std::copy(frame.begin(), frame.end(), t.m_serialTelegram);
    t.m_length = frame[2] & 0x1F;
    t.decapsulateRRT();
    return t;
}

// Raw payloads on the site's telegram topics, as any other MQTT client gets them.
class RawSiteListener : public site::IMosquittoEvents {
public:
    RawSiteListener() : m_client(this) {}
    ~RawSiteListener() override { m_client.Stop(); }

    // Connects to the broker on loopback for site kSite; on failure, error holds the reason.
    bool Start(const site::TestBroker& broker, std::string* error) {
        site::ConnectionOptions options;
        options.address.host = "127.0.0.1";
        options.address.port = broker.Port();
        options.address.site = kSite;
        options.clientId = "raw-listener";
        return m_client.Start(options, std::nullopt, error);
    }
    bool Connected() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_connected;
    }
    // Payloads by receiver, in arrival order.
    std::map<std::string, std::vector<std::string>> Payloads() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_payloads;
    }

private:
    // Connected turns true only when the broker accepted and the subscription to every receiver's
    // telegram topic succeeded, so the test's wait for it times out otherwise.
    void OnConnect(bool accepted, const std::string&) override {
        std::string error;
        const bool subscribed =
            accepted && m_client.Subscribe(std::string("corvane/") + kSite + "/+/telegram", &error);
        std::lock_guard<std::mutex> lock(m_lock);
        m_connected = subscribed;
    }
    void OnDisconnect(bool) override {}
    void OnPublished(int) override {}
    void OnMessage(std::string_view topic, std::string_view payload) override {
        // corvane/<site>/<receiver>/telegram
        const std::string text(topic);
        // For "corvane/works/window/telegram" the second '/' is at 13, so begin is 14. The last
        // '/' is at 20, which yields "window".
        const std::size_t begin = text.find('/', text.find('/') + 1) + 1;
        const std::string receiver = text.substr(begin, text.rfind('/') - begin);
        std::lock_guard<std::mutex> lock(m_lock);
        m_payloads[receiver].emplace_back(payload);
    }

    // Guards m_connected and m_payloads between the client's callbacks and the test's reads;
    // mutable so the const accessors can lock.
    mutable std::mutex m_lock;
    bool m_connected = false;
    std::map<std::string, std::vector<std::string>> m_payloads;
    site::CMosquittoClient m_client;
};

// A site log line in short, "ORG-or-choice ID data status" as the log file shows them, by
// the receiver the line names.
std::map<std::string, std::vector<std::string>> SiteLogLines(const fs::path& folder) {
    std::map<std::string, std::vector<std::string>> lines;
    // Group 1 is the ORG or choice byte, 2 the sender ID in variable width, 3 four data bytes each
    // with a trailing space, 4 the status, and 5 the receiver name after RRT. Joining 3 and 4
    // directly gives "AA BB CC DD 30".
    const std::regex telegram(
        R"(\| ([0-9A-F]{2}) \|\s+([0-9A-F]+) \| ((?:[0-9A-F]{2} ){4})\| ([0-9A-F]{2}) \|.*\|RRT\| (\S+) \|)");
    for (const auto& entry : fs::directory_iterator(folder)) {
        // rfind with position 0 is a starts-with test: only CorvaneLog files are read.
        if (entry.path().filename().string().rfind("CorvaneLog", 0) != 0)
            continue;
        std::istringstream text(ReadFile(entry.path()));
        std::smatch m;
        for (std::string line; std::getline(text, line);)
            if (std::regex_search(line, m, telegram))
                lines[m[5].str()].push_back(m[1].str() + " " + m[2].str() + " " + m[3].str() +
                                            m[4].str());
    }
    return lines;
}

// What the receiver's log shows for a frame, in SiteLogLines' short form.
std::string LoggedAs(const std::vector<BYTE>& frame) {
    const BasicTelegram t = Decoded(frame);
    // When the telegram has a choice index, the log shows it in place of the ORG byte.
    const auto choice = monitor::ChoiceIndexOf(t);
    char text[64];
    // %X prints the ID without leading zeros, so 0x0021B001 becomes "21B001", matching the regex's
    // variable-width ID group.
    std::snprintf(text, sizeof text, "%02X %X %s %02X", choice ? choice->index : t.m_org,
                  static_cast<unsigned>(t.m_id), Hex(frame, 4, 8, " ").c_str(), t.m_status);
    return text;
}

} // namespace

class SitePublishTest : public QObject {
    Q_OBJECT

private slots:
    void everyTelegramKindReachesTheSiteAsItWasReceived();
    void connectAndDisconnectDoNotWaitForTheNameServer();
};

void SitePublishTest::everyTelegramKindReachesTheSiteAsItWasReceived() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const fs::path dir = temp.path().toStdString();
    site::TestBroker broker;
    QVERIFY2(broker.Start(), broker.Log().c_str());
    // Counts the broker's SUBACK lines, one per acknowledged subscription, to tell when a new
    // client has subscribed.
    const auto subscriptions = [&] {
        const std::string log = broker.Log();
        std::size_t n = 0;
        for (std::size_t at = log.find("Sending SUBACK"); at != std::string::npos;
             at = log.find("Sending SUBACK", at + 1))
            ++n;
        return n;
    };
    const fs::path profiles = dir / "profiles.xml";
    // The same profile file feeds the logger and the window's sink, so both can add profile
    // values.
    fs::copy_file(PROFILE_FILE, profiles);
    // A text log for both corvane-logger instances.
    std::ofstream(dir / "Corvane.ini") << "[CorvaneView]\nm_bFileExcel=0\n";

    // Any consumer of the topic, and a site view keeping the site's log.
    RawSiteListener raw;
    std::string error;
    QVERIFY2(raw.Start(broker, &error), error.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(raw.Connected(), kTimeoutMs);
    // Taken after the raw listener subscribed, so the wait below counts only the view's
    // subscriptions.
    const std::size_t subscribedBefore = subscriptions();
    fs::create_directory(dir / "site-log");
    testutil::CChild view({CORVANE_LOGGER, "--settings", (dir / "Corvane.ini").string(), "--port",
                           broker.Url(kSite), "--text", "--log-dir", (dir / "site-log").string()},
                          (dir / "view.out").string());
    QVERIFY(view.Pid() > 0);
    // Frames are sent only after the view has subscribed, so it cannot miss the first ones.
    QTRY_VERIFY_WITH_TIMEOUT(subscriptions() >= subscribedBefore + 3, kTimeoutMs);

    const std::vector<std::vector<BYTE>> frames = SimulatorFrames();

    // The logger, on a simulator replaying the frames.
    std::string replay;
    for (const auto& frame : frames)
        replay += "20 " + modulesim::hexBytes(frame) + "\n";
    std::ofstream(dir / "replay.txt") << replay;
    testutil::CChild sim({CORVANE_MODULESIM, "--mode", "replay", "--replay",
                          (dir / "replay.txt").string(), "--symlink", (dir / "module").string(),
                          "--quiet"},
                         (dir / "sim.out").string());
    // The logger may open the port only once the simulator has made its symlink.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(dir / "module"), kTimeoutMs);
    fs::create_directory(dir / "logger-log");
    testutil::CChild logger({CORVANE_LOGGER, "--settings", (dir / "Corvane.ini").string(), "--port",
                             (dir / "module").string(), "--text", "--log-dir",
                             (dir / "logger-log").string(), "--mqtt", broker.Url(kSite),
                             "--mqtt-receiver", "logger", "--mqtt-profiles", profiles.string()},
                            (dir / "logger.out").string());
    QVERIFY(logger.Pid() > 0);

    // The window, on a simulator of its own that sends the same frames.
    CSettingsStore settings((dir / "window.ini").string(), dir.string());
    settings.m_sLogFilePath = (dir / "window-log").string() + "/";
    fs::create_directory(dir / "window-log");
    settings.m_bFileExcel = 0;
    site::SSitePublishSettings publishing;
    publishing.enabled = true;
    publishing.address = broker.Url(kSite);
    publishing.receiver = "window";
    // Must come before the sink is built from these settings.
    QVERIFY(publishing.ToStore(settings));
    modulesim::SimulatorOptions options; // no senders: the test sends every frame
    options.connectSettle = 0ms;
    modulesim::ModuleSimulator windowSim(options);
    QVERIFY2(windowSim.start(&error), error.c_str());
    CLinkwell link;
    QVERIFY(link.InitDevice("Serial"));
    CScriptedMessageService messages;
    CMonitorStatusBar statusBar;
    site::LogLines notices;
    site::CSitePublishSink sink(settings, profiles.string(), notices.Sink());
    {
        CCorvaneView window(link, settings, messages);
        window.SetStatusBar(&statusBar);
        window.SetPublishSink(&sink);
        window.PreselectPort(QString::fromStdString(windowSim.portPath()));
        QVERIFY(window.Connect());
        QVERIFY(sink.IsPublishing());
        QVERIFY(windowSim.waitForPeer(5s));
        for (const auto& frame : frames)
            QVERIFY(windowSim.sendRaw(frame));

        // Both receivers need at least one payload and one site log line per frame; exact counts
        // are checked after the programs end.
        const auto arrived = [&] {
            const auto payloads = raw.Payloads();
            const auto logged = SiteLogLines(dir / "site-log");
            for (const char* receiver : {"window", "logger"})
                if (!payloads.count(receiver) || payloads.at(receiver).size() < frames.size() ||
                    !logged.count(receiver) || logged.at(receiver).size() < frames.size())
                    return false;
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            arrived(), (ReadFile(dir / "view.out") + ReadFile(dir / "logger.out")).c_str(),
            kTimeoutMs);
        // Disconnects before the view destroys itself.
        window.Disconnect();
    }
    // Each child must end on SIGTERM with exit code 0; the logger goes first, so the view is still
    // subscribed while the logger shuts down.
    logger.Signal(SIGTERM);
    QCOMPARE(logger.Wait(), 0);
    view.Signal(SIGTERM);
    QCOMPARE(view.Wait(), 0);

    const std::string viewOutput = ReadFile(dir / "view.out");
    // The view's output must never report a skipped telegram.
    QVERIFY2(viewOutput.find("skipped") == std::string::npos, viewOutput.c_str());
    const auto payloads = raw.Payloads();
    const auto logged = SiteLogLines(dir / "site-log");
    std::vector<std::string> all;
    for (const char* receiver : {"window", "logger"}) {
        const std::vector<std::string>& received = payloads.at(receiver);
        // Exactly one payload per frame, in the order sent, so received[n] pairs with frames[n].
        QCOMPARE(received.size(), frames.size());
        std::vector<std::string> expectedLines;
        for (std::size_t n = 0; n < frames.size(); ++n) {
            const std::vector<BYTE>& frame = frames[n];
            const json message = json::parse(received[n]);
            const std::string where =
                std::string(receiver) + " #" + std::to_string(n + 1) + ": " + received[n];
            const BasicTelegram t = Decoded(frame);
            // The payload splits the frame at fixed offsets: ORG at byte 3, data at 4 to 7, sender
            // ID at 8 to 11, status at 12.
            QVERIFY2(message["frame"] == Hex(frame, 0, frame.size()), where.c_str());
            QVERIFY2(message["kind"] == 0, where.c_str());
            QVERIFY2(message["org"] == frame[3], where.c_str());
            QVERIFY2(message["data"] == Hex(frame, 4, 8), where.c_str());
            QVERIFY2(message["senderId"] == Hex(frame, 8, 12), where.c_str());
            QVERIFY2(message["status"] == frame[12], where.c_str());
            QVERIFY2(message["typeName"] == t.m_typeName, where.c_str());
            QVERIFY2(message["result"] == TelegramStructure::RESULT_OK, where.c_str());
            // choice and choiceName appear only for telegrams that have a choice index.
            if (const auto choice = monitor::ChoiceIndexOf(t)) {
                QVERIFY2(message["choice"] == choice->index, where.c_str());
                QVERIFY2(message["choiceName"] == choice->typeName, where.c_str());
            } else {
                QVERIFY2(!message.contains("choice") && !message.contains("choiceName"),
                         where.c_str());
            }
            expectedLines.push_back(LoggedAs(frame));
            all.push_back(received[n]);
        }
        // The temperature sensor's data telegrams carry the profile's value.
        QVERIFY(json::parse(received[13]).contains("values"));
        QVERIFY(json::parse(received[14]).contains("values"));
        QCOMPARE(logged.at(receiver), expectedLines);
    }
    // Validates all 34 payloads (17 frames from each of two receivers) against the published
    // schema at once.
    const std::vector<std::string> violations = site::SchemaViolations(SITE_SCHEMA_FILE, all);
    std::string text;
    for (const std::string& line : violations)
        text += line + "\n";
    QVERIFY2(violations.empty(), text.c_str());
}

void SitePublishTest::connectAndDisconnectDoNotWaitForTheNameServer() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const fs::path dir = temp.path().toStdString();
    site::TestBroker broker;
    QVERIFY2(broker.Start(), broker.Log().c_str());
    site::SiteCollector collector;
    site::CSiteSubscriber subscriber(collector.Handlers());
    std::string error;
    QVERIFY2(subscriber.Start(site::Connection(broker, kSite, "lookup-view"), &error),
             error.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.Counters().connected, kTimeoutMs);

    auto resolver = std::make_shared<site::BlockingResolver>("127.0.0.1");
    site::SetDefaultHostResolver(resolver);
    // Resets the default resolver even when a failed QVERIFY returns early, so later code cannot
    // get this blocking one.
    struct Restore {
        ~Restore() { site::SetDefaultHostResolver(nullptr); }
    } restore;

    CSettingsStore settings((dir / "window.ini").string(), dir.string());
    settings.m_sLogFilePath = dir.string() + "/";
    settings.m_bFileExcel = 0;
    site::SSitePublishSettings publishing;
    publishing.enabled = true;
    // This host name is reachable only through the resolver above.
    publishing.address = "mqtt://broker.site.test:" + std::to_string(broker.Port()) + "/" + kSite;
    publishing.receiver = "window";
    QVERIFY(publishing.ToStore(settings));
    modulesim::SimulatorOptions options;
    options.connectSettle = 0ms;
    modulesim::ModuleSimulator sim(options);
    QVERIFY2(sim.start(&error), error.c_str());
    CLinkwell link;
    QVERIFY(link.InitDevice("Serial"));
    CScriptedMessageService messages;
    CMonitorStatusBar statusBar;
    site::LogLines notices;
    // An empty profile path: this test checks only the raw frame.
    site::CSitePublishSink sink(settings, std::string(), notices.Sink());
    CCorvaneView window(link, settings, messages);
    window.SetStatusBar(&statusBar);
    window.SetPublishSink(&sink);
    window.PreselectPort(QString::fromStdString(sim.portPath()));
    const std::vector<std::vector<BYTE>> frames = SimulatorFrames();

    // Connect returns while the name server keeps silent, and the window receives.
    QVERIFY(window.Connect());
    // GaveUp staying false shows Connect returned while the lookup was still held.
    QVERIFY2(!resolver->GaveUp(), "Connect waited for the name server");
    QVERIFY(resolver->WaitUntilBlocked());
    QVERIFY(sim.waitForPeer(5s));
    QVERIFY(sim.sendRaw(frames[0]));
    QTRY_COMPARE_WITH_TIMEOUT(window.LogList().Model().LineCount(), 1, kTimeoutMs);
    // One lookup is waiting after the first Connect.
    QCOMPARE(resolver->Blocked(), 1);
    // So do Disconnect and the next Connect.
    window.Disconnect();
    QVERIFY(window.Connect());
    QVERIFY2(!resolver->GaveUp(), "Disconnect or Connect waited for the name server");
    // The second Connect starts a second lookup while the first is still held.
    QVERIFY(resolver->WaitUntilBlocked(2));
    QVERIFY(sim.waitForPeer(5s));

    // Once it answers, what the window receives reaches the site.
    resolver->Release();
    // Released, both held lookups get their answer.
    QVERIFY(resolver->WaitUntilAnswered(2));
    // Counters() is empty until the sink has them, so it is checked before being read.
    QTRY_VERIFY_WITH_TIMEOUT(sink.Counters() && sink.Counters()->connected, kTimeoutMs);
    QVERIFY(sim.sendRaw(frames[1]));
    QTRY_COMPARE_WITH_TIMEOUT(collector.TelegramsOf("window").size(), std::size_t{1}, kTimeoutMs);
    const std::vector<site::SiteTelegram> heard = collector.TelegramsOf("window");
    const BYTE* frame = heard[0].telegram.m_serialTelegram;
    // Only the frame's own length of the received telegram buffer is compared.
    QCOMPARE(Hex(std::vector<BYTE>(frame, frame + frames[1].size()), 0, frames[1].size()),
             Hex(frames[1], 0, frames[1].size()));
    window.Disconnect();
    // The sink is waited for before the subscriber and broker go out of scope.
    sink.WaitStopped();
    subscriber.Stop();
}

QTEST_MAIN(SitePublishTest)
#include "SitePublishTest.moc"
