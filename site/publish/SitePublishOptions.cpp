/*
 * Backs the publishing dialog. The constructor copies the stored settings into editable fields,
 * Enables decides which fields take input, Problem checks the fields, and Accept writes them back.
 * Checking goes through Typed, then PublisherOptionsOf, the same function Begin uses on stored
 * settings.
 */
#include "site/publish/SitePublishOptions.h"

#include "site/broker/BrokerAddress.h"
#include "site/broker/MqttCredentials.h"
#include "site/payload/SiteTopic.h"

#include <cctype>
#include <charconv>
#include <fstream>

namespace site {

namespace {

// The unsigned char cast keeps isspace defined for bytes above 127.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

CSitePublishOptions::CSitePublishOptions(CSettingsStore& settings) : m_settings(settings) {
    const auto stored = site::SSitePublishSettings::FromStore(settings);
    enabled = stored.enabled;
    address = stored.address;
    receiver = stored.receiver;
    caFile = stored.caFile;
    queueLimitText = std::to_string(stored.queueLimit);
    credentialsFile = stored.credentialsFile;
}

SitePublishEnables CSitePublishOptions::Enables() const {
    return {enabled, enabled && Trimmed(address).starts_with("mqtts://")};
}

std::string CSitePublishOptions::DefaultReceiver() {
    return site::CSitePublisher::HostName();
}

std::optional<int> CSitePublishOptions::ParseQueueLimit(std::string_view text) {
    text = Trimmed(text);
    int value = 0;
    // " 250 " gives 250. "12ab" fails because parsing stops before the end, "0" fails the lower
    // bound, and a number beyond int fails through from_chars's error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        static_cast<size_t>(value) > site::kMaxQueueLimit)
        return std::nullopt;
    return value;
}

// Trims address and receiver; the CA and credentials file names stay as typed.
site::SSitePublishSettings CSitePublishOptions::Typed(int queueLimit) const {
    site::SSitePublishSettings typed;
    typed.enabled = enabled;
    typed.address = std::string(Trimmed(address));
    typed.receiver = std::string(Trimmed(receiver));
    typed.caFile = caFile;
    typed.queueLimit = queueLimit;
    typed.credentialsFile = credentialsFile;
    return typed;
}

std::optional<std::string> CSitePublishOptions::Problem() const {
    if (!enabled)
        return std::nullopt;
    // Only the queue bound is parsed here; every other check is left to PublisherOptionsOf.
    const std::optional<int> queueLimit = ParseQueueLimit(queueLimitText);
    if (!queueLimit)
        return "The queue bound must be a whole number from 1 to " +
               std::to_string(site::kMaxQueueLimit) + ".";
    std::string error;
    if (!PublisherOptionsOf(Typed(*queueLimit), &error))
        return "Site publishing cannot use these settings: " + error + ".";
    return std::nullopt;
}

std::optional<std::string> CSitePublishOptions::Accept() {
    if (auto problem = Problem())
        return problem;
    // With publishing on, Problem has already proved the text parses. With it off, unparsable text
    // such as "abc" keeps the stored bound.
    const int stored = site::SSitePublishSettings::FromStore(m_settings).queueLimit;
    if (!Typed(ParseQueueLimit(queueLimitText).value_or(stored)).ToStore(m_settings))
        return std::string("The settings could not take these values.");
    return std::nullopt;
}

std::optional<site::PublisherOptions>
CSitePublishOptions::PublisherOptionsOf(const site::SSitePublishSettings& settings,
                                        std::string* error) {
    std::string reason;
    const auto address = site::CBrokerAddress::Parse(settings.address, &reason);
    if (!address) {
        *error = "the site address \"" + settings.address + "\" is not usable (" + reason + ")";
        return std::nullopt;
    }
    // An empty receiver passes here, though the command line refuses one.
    if (!settings.receiver.empty() && !site::CSiteTopic::IsValidLevel(settings.receiver)) {
        *error = "the receiver name \"" + settings.receiver + "\" holds '/', '+' or '#'";
        return std::nullopt;
    }
    if (settings.queueLimit < 1 ||
        static_cast<size_t>(settings.queueLimit) > site::kMaxQueueLimit) {
        *error = "the queue bound must be from 1 to " + std::to_string(site::kMaxQueueLimit);
        return std::nullopt;
    }
    site::PublisherOptions options;
    options.connection.address = *address;
    options.receiver = settings.receiver;
    options.queueLimit = static_cast<size_t>(settings.queueLimit);
    // A CA file is checked and used only with a TLS address; otherwise it is ignored, not refused.
    if (address->tls && !settings.caFile.empty()) {
        if (!std::ifstream(settings.caFile)) {
            *error = "the CA file \"" + settings.caFile + "\" cannot be read";
            return std::nullopt;
        }
        options.connection.caFile = settings.caFile;
    }
    if (!site::CMqttCredentials::Resolve(settings.credentialsFile, &options.connection.credentials,
                                         error))
        return std::nullopt;
    return options;
}

} // namespace site
