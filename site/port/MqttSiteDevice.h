#pragma once
// A site on the broker as a port of the library: opening "mqtt://host:port/site-name"
// follows every receiver of the site, and the receiving thread reads their telegrams'
// frames as if one module had heard them all, with the time stamp of the receiver that
// did. Credentials come from the file named by CORVANE_MQTT_CREDENTIALS or from
// CORVANE_MQTT_USERNAME/CORVANE_MQTT_PASSWORD; CORVANE_MQTT_CAFILE names the certificate
// authority file for mqtts:// (else the system's store).
//
// Receive-only: Send fails (705). Frames wait in a bounded queue for the receiving thread;
// beyond the limit they are dropped, counted and logged.
//
// Threads: as every back end (see CDeviceBase); the subscriber's network thread fills the
// queue under its lock. The log function runs on the network thread and on the caller's.

#include "linkwell/DeviceBase.h"
#include "site/broker/SiteSubscriber.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace site {

class CMqttSiteDevice : public CDeviceBase {
public:
    enum ErrorCode : UINT {
        ERR_BAD_SITE_ADDRESS = 701,
        ERR_CREDENTIALS = 702,
        ERR_NO_BROKER = 703,
        ERR_NOT_OPEN = 704,
        ERR_CANNOT_SEND = 705,
    };

    struct Limits {
        // How long Open waits for the broker to accept the connection.
        std::chrono::milliseconds connectWait{5000};
        // How long Receive waits for bytes (the read timeout).
        std::chrono::milliseconds readTimeout{100};
        // Frames waiting for the receiving thread, at most.
        size_t frameLimit = 100000;
    };

    explicit CMqttSiteDevice(std::function<void(const std::string&)> log = {});
    CMqttSiteDevice(std::function<void(const std::string&)> log, Limits limits);
    CMqttSiteDevice(const CMqttSiteDevice&) = delete;
    CMqttSiteDevice& operator=(const CMqttSiteDevice&) = delete;
    ~CMqttSiteDevice() override;

    // Texts of 701 to 705; for 701 to 703 with the detail of the last failure.
    BOOL FormatErrorMsg(UINT code, std::string& text) override;

    // `params` is not used: everything is in the port name and the environment.
    BOOL Open(const std::string& port, CParamList* params) override;
    BOOL Close() override;
    BOOL EnumParam(CParamList* params) override;
    BOOL EnumPorts(CStringArray& ports) override;
    BOOL Send(const BYTE* data, DWORD count) override;
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override;
    BOOL IsFuncSupported(DWORD id) override;
    BOOL CallFunction(DWORD id, void* args) override;
    BOOL IsDeviceOpen() override;
    DWORD GetReadTimeout() override;
    BOOL GetRelayedFrameTime(SYSTEMTIME* time) override;

    // The receiver that heard the frame whose first bytes the last Receive delivered.
    BOOL GetRelayedFrameReceiver(std::string* receiver) override;
    // The subscriber's counters and the frames dropped because the queue was full.
    SubscriberCounters Counters() const;
    std::uint64_t DroppedFrames() const;

private:
    struct Frame {
        BYTE bytes[TelegramStructure::SERIAL_TELEGRAM_SIZE];
        size_t size;
        SYSTEMTIME time;
        std::string receiver;
    };

    void Enqueue(const site::SiteTelegram& message);
    void Log(const std::string& line);
    BOOL Fail(UINT code, const std::string& detail);

    std::function<void(const std::string&)> m_log;
    Limits m_limits;
    std::unique_ptr<CSiteSubscriber> m_subscriber;

    mutable std::mutex m_lock; // guards everything below
    std::condition_variable m_arrived;
    std::deque<Frame> m_frames;
    size_t m_offset = 0; // bytes of the front frame already read
    bool m_open = false;
    bool m_connected = false;
    std::uint64_t m_dropped = 0;
    bool m_dropping = false;
    SYSTEMTIME m_currentTime;
    std::string m_currentReceiver;
    bool m_haveCurrent = false;
    std::string m_detail;  // of the last failure, for FormatErrorMsg
    std::string m_refusal; // the last message while opening: why the broker is not there
};

} // namespace site
