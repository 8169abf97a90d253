/*
 * Presents a site on a broker as a receive-only device. Open parses the port name, resolves
 * credentials, starts a CSiteSubscriber and waits until its connection handler reports success.
 * The subscriber's network thread calls Enqueue, which copies each frame into a bounded deque
 * under m_lock and wakes m_arrived. Receive, on the reading thread, drains that deque byte by byte
 * and remembers the time and receiver of the frame it last began. Fail stores a detail in m_detail
 * that FormatErrorMsg later puts into the message.
 */
#include "site/port/MqttSiteDevice.h"

#include "site/broker/BrokerAddress.h"
#include "site/broker/MqttCredentials.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace site {

CMqttSiteDevice::CMqttSiteDevice(std::function<void(const std::string&)> log)
    : CMqttSiteDevice(std::move(log), Limits()) {}

CMqttSiteDevice::CMqttSiteDevice(std::function<void(const std::string&)> log, Limits limits)
    : m_log(std::move(log)), m_limits(limits) {}

CMqttSiteDevice::~CMqttSiteDevice() {
    Close();
}

void CMqttSiteDevice::Log(const std::string& line) {
    if (m_log)
        m_log(line);
    else
        std::cerr << "site port: " << line << '\n';
}

// The detail is stored before SetError, so FormatErrorMsg for this code finds it. Returning FALSE
// lets callers write return Fail(...).
BOOL CMqttSiteDevice::Fail(UINT code, const std::string& detail) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_detail = detail;
    }
    SetError(code);
    return FALSE;
}

BOOL CMqttSiteDevice::FormatErrorMsg(UINT code, std::string& text) {
    std::string detail;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        detail = m_detail;
    }
    // For 701 to 703 the text ends with the detail of the most recent Fail, whatever code that
    // Fail had. Any other unknown code is shown by number, e.g. "Unknown error 42", and TRUE is
    // still returned.
    switch (code) {
    case ERR_BAD_SITE_ADDRESS:
        text = "Bad site address: " + detail;
        break;
    case ERR_CREDENTIALS:
        text = "Broker credentials not usable: " + detail;
        break;
    case ERR_NO_BROKER:
        text = "Cannot reach the broker: " + detail;
        break;
    case ERR_NOT_OPEN:
        text = "The site port is not open";
        break;
    case ERR_CANNOT_SEND:
        text = "A site port only receives; telegrams cannot be sent through it";
        break;
    default:
        text = "Unknown error " + std::to_string(code);
        break;
    }
    return TRUE;
}

BOOL CMqttSiteDevice::Open(const std::string& port, CParamList*) {
    // Closing first lets Open run on an open device: the old subscriber is stopped and the queue
    // emptied before the new address is used.
    Close();
    std::string error;
    const std::optional<BrokerAddress> address = CBrokerAddress::Parse(port, &error);
    if (!address)
        return Fail(ERR_BAD_SITE_ADDRESS, error);

    ConnectionOptions connection;
    connection.address = *address;
    if (!CMqttCredentials::Resolve({}, &connection.credentials, &error))
        return Fail(ERR_CREDENTIALS, error);
    if (const char* caFile = std::getenv("CORVANE_MQTT_CAFILE"); caFile && *caFile)
        connection.caFile = caFile;

    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Cleared so that a message from an earlier attempt is not reported as the reason this one
        // fails.
        m_refusal.clear();
    }
    SubscriberHandlers handlers;
    handlers.telegram = [this](const site::SiteTelegram& message) { Enqueue(message); };
    // Until m_open is set, every logged line overwrites m_refusal, so a timed-out Open reports the
    // subscriber's last message.
    handlers.log = [this](const std::string& line) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_open)
                m_refusal = line; // the reason Open reports when it gives up
        }
        Log(line);
    };
    handlers.connection = [this](bool connected) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_connected = connected;
        m_arrived.notify_all();
    };
    m_subscriber = std::make_unique<CSiteSubscriber>(std::move(handlers));
    if (!m_subscriber->Start(connection, &error)) {
        m_subscriber.reset();
        return Fail(ERR_NO_BROKER, error);
    }
    std::unique_lock<std::mutex> lock(m_lock);
    // Waits at most connectWait, 5000 ms by default. The predicate also catches a connection
    // reported before the wait began.
    if (!m_arrived.wait_for(lock, m_limits.connectWait, [this] { return m_connected; })) {
        const std::string reason =
            m_refusal.empty() ? "no answer from " + CBrokerAddress::Format(*address) : m_refusal;
        // The subscriber's handlers take m_lock, so the lock is released before the subscriber is
        // destroyed.
        lock.unlock();
        m_subscriber.reset();
        return Fail(ERR_NO_BROKER, reason);
    }
    // Set only after the broker accepted, so Receive refuses with ERR_NOT_OPEN during the wait.
    m_open = true;
    m_portName = port;
    return TRUE;
}

BOOL CMqttSiteDevice::Close() {
    // The subscriber goes first: no handler runs once it is gone.
    if (m_subscriber) {
        m_subscriber->Stop();
        m_subscriber.reset();
    }
    // A half-read frame goes with the queue, and the relayed-frame getters fail until a new frame
    // is read. m_dropped is not reset. The notify wakes a blocked Receive so it sees the device
    // closed.
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = false;
    m_connected = false;
    m_frames.clear();
    m_offset = 0;
    m_haveCurrent = false;
    m_arrived.notify_all();
    return TRUE;
}

BOOL CMqttSiteDevice::EnumParam(CParamList*) {
    return TRUE;
}
BOOL CMqttSiteDevice::EnumPorts(CStringArray&) {
    return TRUE;
}

BOOL CMqttSiteDevice::Send(const BYTE*, DWORD) {
    SetError(ERR_CANNOT_SEND);
    return FALSE;
}

void CMqttSiteDevice::Enqueue(const site::SiteTelegram& message) {
    const TelegramStructure::BasicTelegram& telegram = message.telegram;
    Frame frame{};
    // The length is three bytes plus the low five bits of the third byte: a third byte of 0x25
    // gives 3 + 5 = 8 bytes.
    frame.size = 3u + (telegram.m_serialTelegram[2] & 0x1Fu);
    std::memcpy(frame.bytes, telegram.m_serialTelegram, frame.size);
    frame.time = telegram.m_time;
    frame.receiver = message.receiver;
    std::string line;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only the first drop of a run logs. The next accepted frame logs the running total, which
        // counts drops since construction.
        if (m_frames.size() >= m_limits.frameLimit) {
            ++m_dropped;
            if (!m_dropping)
                line = "the receiving thread falls behind the site: telegrams are dropped";
            m_dropping = true;
        } else {
            if (m_dropping)
                line = std::to_string(m_dropped) + " telegrams of the site dropped so far";
            m_dropping = false;
            m_frames.push_back(std::move(frame));
        }
    }
    // Notifies and logs after releasing the lock, so the log function never runs under m_lock.
    m_arrived.notify_all();
    if (!line.empty())
        Log(line);
}

// The deadline is set once, so the whole call waits at most readTimeout in total, however many
// frames it takes bytes from.
BOOL CMqttSiteDevice::Receive(BYTE* data, DWORD count, DWORD* received) {
    DWORD got = 0;
    const auto deadline = std::chrono::steady_clock::now() + m_limits.readTimeout;
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_open) {
        lock.unlock();
        if (received)
            *received = 0;
        SetError(ERR_NOT_OPEN);
        return FALSE;
    }
    while (got < count) {
        if (m_frames.empty()) {
            // Stops on close, on timeout, or on waking to an empty queue. The bytes gathered so
            // far are still reported.
            if (!m_open ||
                !m_arrived.wait_until(lock, deadline,
                                      [this] { return !m_frames.empty() || !m_open; }) ||
                m_frames.empty())
                break;
        }
        Frame& front = m_frames.front();
        // Time and receiver are recorded when a frame's first byte is delivered.
        if (m_offset == 0) {
            m_currentTime = front.time;
            m_currentReceiver = front.receiver;
            m_haveCurrent = true;
        }
        // With count 5 and an 8-byte front frame, 5 bytes are taken and m_offset becomes 5. The
        // next call takes the remaining 3 and then starts the next frame.
        const size_t take = std::min<size_t>(count - got, front.size - m_offset);
        std::memcpy(data + got, front.bytes + m_offset, take);
        got += static_cast<DWORD>(take);
        m_offset += take;
        if (m_offset == front.size) {
            m_frames.pop_front();
            m_offset = 0;
        }
    }
    if (received)
        *received = got;
    // A short read returns FALSE, but *received still gives the bytes copied, which are gone from
    // the queue.
    return got == count ? TRUE : FALSE;
}

BOOL CMqttSiteDevice::IsFuncSupported(DWORD) {
    return FALSE;
}
BOOL CMqttSiteDevice::CallFunction(DWORD, void*) {
    return FALSE;
}

BOOL CMqttSiteDevice::IsDeviceOpen() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_open ? TRUE : FALSE;
}

DWORD CMqttSiteDevice::GetReadTimeout() {
    return static_cast<DWORD>(m_limits.readTimeout.count());
}

BOOL CMqttSiteDevice::GetRelayedFrameTime(SYSTEMTIME* time) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_haveCurrent)
        return FALSE;
    *time = m_currentTime;
    return TRUE;
}

BOOL CMqttSiteDevice::GetRelayedFrameReceiver(std::string* receiver) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_haveCurrent)
        return FALSE;
    *receiver = m_currentReceiver;
    return TRUE;
}

// Returns default counters when there is no subscriber: before Open, after Close, or after a
// failed Open.
SubscriberCounters CMqttSiteDevice::Counters() const {
    return m_subscriber ? m_subscriber->Counters() : SubscriberCounters();
}

std::uint64_t CMqttSiteDevice::DroppedFrames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dropped;
}

} // namespace site
