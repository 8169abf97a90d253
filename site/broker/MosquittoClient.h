#pragma once
// One connection to the broker through libmosquitto, set up the way every part of a site
// uses it: a fixed client id with a persistent session (the broker keeps subscriptions and
// unacknowledged QoS 1 messages while a client is away), user name and password when
// given, TLS with the peer's certificate and host name checked, an optional last will, and
// the library's own network thread with its reconnection back-off.
//
// Threads: the event handler is called on the library's network thread. Publish may be
// called from any thread, also from inside a handler. Start and Stop from one controlling
// thread. The handler must outlive the client's network thread (Stop or destruction).

#include "site/broker/BrokerAddress.h"
#include "site/broker/HostResolver.h"
#include "site/broker/MqttCredentials.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct mosquitto;
struct mosquitto_message;

namespace site {

class IMosquittoEvents {
public:
    virtual ~IMosquittoEvents() = default;
    // `accepted` when the broker took the connection; else `reason` tells why not.
    virtual void OnConnect(bool accepted, const std::string& reason) = 0;
    // `expected` when this side asked for the disconnection.
    virtual void OnDisconnect(bool expected) = 0;
    // The broker's host name was not found (`reason` says why); it is looked up again with
    // the reconnection back-off. Called on the lookup's helper thread.
    virtual void OnHostNotFound(const std::string& reason) { OnConnect(false, reason); }
    // The broker acknowledged the QoS 1 message `messageId`.
    virtual void OnPublished(int messageId) = 0;
    virtual void OnMessage(std::string_view topic, std::string_view payload) = 0;
};

struct ConnectionOptions {
    BrokerAddress address;
    std::string clientId;
    std::optional<Credentials> credentials;
    // Certificate authority file for TLS; empty: the system's certificate store.
    std::string caFile;
    int keepAliveSeconds = 30;
    // Reconnection back-off of the library: from `min` doubling up to `max` seconds.
    unsigned reconnectMinSeconds = 1;
    unsigned reconnectMaxSeconds = 30;
    // Unacknowledged QoS 1 messages on the wire at one time (more wait in the library).
    unsigned maxInflight = 100;
    // Looks the host name up; null: DefaultHostResolver().
    std::shared_ptr<IHostResolver> resolver;
};

struct LastWill {
    std::string topic;
    std::string payload;
};

class CMosquittoClient {
public:
    explicit CMosquittoClient(IMosquittoEvents* events);
    CMosquittoClient(const CMosquittoClient&) = delete;
    CMosquittoClient& operator=(const CMosquittoClient&) = delete;
    // Stops the network thread and frees the connection.
    ~CMosquittoClient();

    // Sets the connection up and starts connecting in the background; false with the
    // reason in *error when a setting is refused (bad TLS file, ...). Reaching the broker
    // is reported through OnConnect, later. A host name (not a numeric address) is looked
    // up on a helper thread, so Start never waits for a name server; messages published
    // meanwhile wait in the library.
    bool Start(const ConnectionOptions& options, const std::optional<LastWill>& will,
               std::string* error);
    // Disconnects cleanly (no last will) and stops the network thread. Idempotent. Does not
    // wait for a lookup still running (its answer is dropped); it waits only while the
    // library opens the connection, which for mqtts:// includes the library's own lookup
    // of the name (the certificate is checked against the name).
    void Stop();

    enum class PublishResult { Sent, Queued, Refused };
    // Hands a QoS 1 message to the library: Sent when it went out now, Queued when the
    // library keeps it until the broker is back, Refused when it cannot be taken (*error
    // then says why). *messageId identifies it in OnPublished.
    PublishResult Publish(const std::string& topic, std::string_view payload, bool retain,
                          int* messageId, std::string* error);
    // Subscribes with QoS 1; false with the reason when the library refuses.
    bool Subscribe(const std::string& filter, std::string* error);

private:
    static void ConnectCallback(mosquitto* client, void* self, int code);
    static void DisconnectCallback(mosquitto* client, void* self, int code);
    static void PublishCallback(mosquitto* client, void* self, int messageId);
    static void MessageCallback(mosquitto* client, void* self, const mosquitto_message* message);

    struct Connection;
    // Starts the network thread and the connection to `host` (an address or, for TLS, the
    // name). Called with connection->lock held, or before anyone else knows it.
    static bool Connect(Connection& connection, const std::string& host, std::string* error);
    static void LookUp(std::shared_ptr<Connection> connection,
                       std::shared_ptr<IHostResolver> resolver);

    IMosquittoEvents* m_events;
    mosquitto* m_client = nullptr;
    // Shared with a lookup thread that may outlive Stop.
    std::shared_ptr<Connection> m_connection;
};

} // namespace site
