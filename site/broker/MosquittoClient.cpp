/*
 * Wraps a libmosquitto client for one broker connection. Start configures the client with
 * credentials, TLS and the last will, then connects at once for a numeric host, or else starts a
 * detached thread that resolves the name with growing delays and then connects. The Connection
 * block is shared by shared_ptr between the object and that thread. Stop marks the block stopped
 * under its lock before it disconnects and destroys the handle, so the thread, which may outlive
 * Stop, checks the flag before using the handle or the events. Library callbacks forward to
 * IMosquittoEvents through the object pointer given to mosquitto_new.
 */
#include "site/broker/MosquittoClient.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace site {
namespace {

void InitLibraryOnce() {
    static std::once_flag once;
    // call_once makes the library's initialization happen once per process, whichever client
    // starts first and from whichever thread.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string ErrorText(int code) {
    // The generic text of MOSQ_ERR_ERRNO is marked so that it reads as a system failure.
    if (code == MOSQ_ERR_ERRNO)
        return mosquitto_strerror(code) + std::string(" (system error)");
    return mosquitto_strerror(code);
}

} // namespace

// What the client and its lookup thread share. Whoever holds `lock` and finds `stopped`
// false may use `client` and `events`: Stop sets `stopped` before it frees them.
struct CMosquittoClient::Connection {
    std::mutex lock;
    std::condition_variable wake;
    // Set only by Stop and never cleared; Stop clears client and events at the same time.
    bool stopped = false;
    // Tells Stop whether a network thread was started and must be stopped.
    bool loopRunning = false;
    mosquitto* client = nullptr;
    IMosquittoEvents* events = nullptr;
    // The unresolved name is used both for the lookup and, with TLS, for the certificate check.
    std::string host; // as the user gave it
    BrokerAddress address;
    int port = 0;
    int keepAliveSeconds = 30;
    bool tls = false;
    // Bounds of the lookup's retry delay; Start makes both at least 1 and max at least min.
    unsigned retryMinSeconds = 1;
    unsigned retryMaxSeconds = 30;
};

CMosquittoClient::CMosquittoClient(IMosquittoEvents* events) : m_events(events) {}

CMosquittoClient::~CMosquittoClient() {
    Stop();
}

bool CMosquittoClient::Start(const ConnectionOptions& options, const std::optional<LastWill>& will,
                             std::string* error) {
    // Stopping first lets a second Start replace the previous connection completely.
    Stop();
    InitLibraryOnce();
    // A persistent session: the broker keeps what this client subscribed and has not yet
    // acknowledged while it is away.
    m_client = mosquitto_new(options.clientId.c_str(), false, this);
    if (!m_client) {
        *error = "cannot create the broker connection (client id \"" + options.clientId + "\")";
        return false;
    }
    mosquitto_connect_callback_set(m_client, &CMosquittoClient::ConnectCallback);
    mosquitto_disconnect_callback_set(m_client, &CMosquittoClient::DisconnectCallback);
    mosquitto_publish_callback_set(m_client, &CMosquittoClient::PublishCallback);
    mosquitto_message_callback_set(m_client, &CMosquittoClient::MessageCallback);
    mosquitto_reconnect_delay_set(m_client, options.reconnectMinSeconds,
                                  options.reconnectMaxSeconds, true);
    mosquitto_max_inflight_messages_set(m_client, options.maxInflight);

    // fail destroys the half-configured client, so m_client is null again and a later Stop has
    // nothing to release.
    auto fail = [&](const std::string& what, int code) {
        *error = what + ": " + ErrorText(code);
        mosquitto_destroy(m_client);
        m_client = nullptr;
        return false;
    };
    int code = MOSQ_ERR_SUCCESS;
    if (options.credentials) {
        code = mosquitto_username_pw_set(m_client, options.credentials->username.c_str(),
                                         options.credentials->password.c_str());
        if (code != MOSQ_ERR_SUCCESS)
            return fail("the user name or password is refused", code);
    }
    if (options.address.tls) {
        if (options.caFile.empty()) {
            code = mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            if (code != MOSQ_ERR_SUCCESS)
                return fail("cannot use the system's certificate store", code);
        } else {
            code = mosquitto_tls_set(m_client, options.caFile.c_str(), nullptr, nullptr, nullptr,
                                     nullptr);
            if (code != MOSQ_ERR_SUCCESS)
                return fail("cannot use the certificate authority file " + options.caFile, code);
        }
        // The broker's certificate and its host name are always checked.
        code = mosquitto_tls_opts_set(m_client, 1, nullptr, nullptr);
        if (code == MOSQ_ERR_SUCCESS)
            code = mosquitto_tls_insecure_set(m_client, false);
        if (code != MOSQ_ERR_SUCCESS)
            return fail("cannot switch the certificate checks on", code);
    }
    if (will) {
        // The will is sent with QoS 1 and retained.
        code = mosquitto_will_set(m_client, will->topic.c_str(),
                                  static_cast<int>(will->payload.size()), will->payload.data(), 1,
                                  true);
        if (code != MOSQ_ERR_SUCCESS)
            return fail("cannot set the last will", code);
    }
    auto connection = std::make_shared<Connection>();
    connection->client = m_client;
    connection->events = m_events;
    connection->host = options.address.host;
    connection->address = options.address;
    connection->port = options.address.port;
    connection->keepAliveSeconds = options.keepAliveSeconds;
    connection->tls = options.address.tls;
    // Example: reconnect bounds 0 and 0 become 1 and 1; bounds 5 and 2 become 5 and 5.
    connection->retryMinSeconds = std::max(1u, options.reconnectMinSeconds);
    connection->retryMaxSeconds =
        std::max(connection->retryMinSeconds, options.reconnectMaxSeconds);
    // Stored before connecting so that Stop, including the one on failure below, finds the block.
    m_connection = connection;
    // A numeric host needs no lookup, so it connects on the calling thread without starting a
    // lookup thread.
    if (IsNumericHost(options.address.host)) {
        if (!Connect(*connection, options.address.host, error)) {
            Stop();
            return false;
        }
        return true;
    }
    std::shared_ptr<IHostResolver> resolver =
        options.resolver ? options.resolver : DefaultHostResolver();
    try {
        // The thread holds its own references to the connection and the resolver, so it may
        // outlive this object; Stop only signals it through stopped and wake.
        std::thread(&CMosquittoClient::LookUp, connection, std::move(resolver)).detach();
    } catch (const std::system_error& e) {
        Stop();
        *error = std::string("cannot start looking up the broker's host name: ") + e.what();
        return false;
    }
    return true;
}

// Needs a live connection.client. It is called from Start, before any thread shares the block, or
// from LookUp with the lock held, so Stop cannot free the client in between.
bool CMosquittoClient::Connect(Connection& connection, const std::string& host,
                               std::string* error) {
    // The network thread first: it then retries also when the very first attempt fails.
    int code = mosquitto_loop_start(connection.client);
    if (code != MOSQ_ERR_SUCCESS) {
        *error = "cannot start the network thread: " + ErrorText(code);
        return false;
    }
    connection.loopRunning = true;
    code = mosquitto_connect_async(connection.client, host.c_str(), connection.port,
                                   connection.keepAliveSeconds);
    // MOSQ_ERR_ERRNO means the first TCP attempt failed at once; the running network thread
    // retries it, so it counts as a started connection.
    if (code != MOSQ_ERR_SUCCESS && code != MOSQ_ERR_ERRNO) {
        *error = "cannot connect to " + CBrokerAddress::Format(connection.address) + ": " +
                 ErrorText(code);
        return false;
    }
    return true;
}

void CMosquittoClient::LookUp(std::shared_ptr<Connection> connection,
                              std::shared_ptr<IHostResolver> resolver) {
    // The delay doubles up to the maximum. Example: with bounds 1 and 30 the waits are 1, 2, 4, 8,
    // 16, 30, 30 seconds.
    unsigned delay = connection->retryMinSeconds;
    for (;;) {
        std::string reason;
        // The lookup runs without the lock, so a slow name server never holds up Stop.
        const std::optional<std::string> address = resolver->Resolve(connection->host, &reason);
        std::unique_lock<std::mutex> lock(connection->lock);
        // Stop may have run during the lookup; client and events are then already null and must
        // not be used.
        if (connection->stopped)
            return;
        if (address) {
            // A plain connection takes the address found, so the library need not ask the
            // name server again; TLS checks the certificate against the name.
            std::string error;
            if (!Connect(*connection, connection->tls ? connection->host : *address, &error))
                connection->events->OnConnect(false, error);
            return;
        }
        connection->events->OnHostNotFound(
            "the broker's host name \"" + connection->host + "\" is not found (" + reason +
            "); looking it up again in " + std::to_string(delay) + " s");
        // The predicate returns true when Stop set stopped and woke the thread; a timeout returns
        // false and leads to the next attempt.
        if (connection->wake.wait_for(lock, std::chrono::seconds(delay),
                                      [&] { return connection->stopped; }))
            return;
        delay = std::min(delay * 2, connection->retryMaxSeconds);
    }
}

void CMosquittoClient::Stop() {
    // Not started, or already stopped.
    if (!m_client)
        return;
    bool loopRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_connection->lock);
        m_connection->stopped = true;
        loopRunning = m_connection->loopRunning;
        m_connection->loopRunning = false;
        // Clearing these under the lock means a lookup thread that wakes later sees stopped and
        // never touches the client destroyed below.
        m_connection->client = nullptr;
        m_connection->events = nullptr;
    }
    // Wakes a waiting lookup thread at once instead of at the end of its delay.
    m_connection->wake.notify_all();
    m_connection.reset();
    // The network thread exists only if Connect ran; otherwise the handle is only destroyed.
    if (loopRunning) {
        mosquitto_disconnect(m_client);
        // Not forced: the thread ends after the disconnection went out.
        mosquitto_loop_stop(m_client, false);
    }
    mosquitto_destroy(m_client);
    m_client = nullptr;
}

CMosquittoClient::PublishResult CMosquittoClient::Publish(const std::string& topic,
                                                          std::string_view payload, bool retain,
                                                          int* messageId, std::string* error) {
    if (!m_client) {
        *error = "not started";
        return PublishResult::Refused;
    }
    // Every message is published with QoS 1.
    const int code = mosquitto_publish(m_client, messageId, topic.c_str(),
                                       static_cast<int>(payload.size()), payload.data(), 1, retain);
    // Without a connection the library keeps a QoS 1 message and sends it on reconnection.
    if (code == MOSQ_ERR_SUCCESS)
        return PublishResult::Sent;
    // Without a connection the message is reported as queued rather than refused.
    if (code == MOSQ_ERR_NO_CONN)
        return PublishResult::Queued;
    *error = ErrorText(code);
    return PublishResult::Refused;
}

bool CMosquittoClient::Subscribe(const std::string& filter, std::string* error) {
    if (!m_client) {
        *error = "not started";
        return false;
    }
    const int code = mosquitto_subscribe(m_client, nullptr, filter.c_str(), 1);
    // A subscription made while not connected is not treated as an error here.
    if (code != MOSQ_ERR_SUCCESS && code != MOSQ_ERR_NO_CONN) {
        *error = ErrorText(code);
        return false;
    }
    return true;
}

void CMosquittoClient::ConnectCallback(mosquitto*, void* self, int code) {
    // A CONNACK code of 0 means accepted; any other code comes with the library's text for it.
    static_cast<CMosquittoClient*>(self)->m_events->OnConnect(code == 0,
                                                              mosquitto_connack_string(code));
}

void CMosquittoClient::DisconnectCallback(mosquitto*, void* self, int code) {
    // Code 0 means the disconnection was requested through mosquitto_disconnect; any other code
    // means the connection was lost.
    static_cast<CMosquittoClient*>(self)->m_events->OnDisconnect(code == 0);
}

void CMosquittoClient::PublishCallback(mosquitto*, void* self, int messageId) {
    static_cast<CMosquittoClient*>(self)->m_events->OnPublished(messageId);
}

void CMosquittoClient::MessageCallback(mosquitto*, void* self, const mosquitto_message* message) {
    // A non-positive length gives an empty view.
    const std::string_view payload(static_cast<const char*>(message->payload),
                                   message->payloadlen > 0 ? size_t(message->payloadlen) : 0u);
    static_cast<CMosquittoClient*>(self)->m_events->OnMessage(message->topic, payload);
}

} // namespace site
