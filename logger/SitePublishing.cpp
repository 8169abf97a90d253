#include "logger/SitePublishing.h"

#include "monitor/ChoiceIndex.h"

#include "SitePayloadCodec.h"

#include <utility>

namespace logger {

CSitePublishing::CSitePublishing(mqttsite::PublisherOptions options)
    : m_address(mqttsite::CBrokerAddress::Format(options.connection.address)),
      m_publisher(std::move(options), [this](const std::string& line) { AddLine(line); }) {}

bool CSitePublishing::Start(std::string* error) {
    return m_publisher.Start(error);
}

void CSitePublishing::Stop(std::chrono::milliseconds grace) {
    m_publisher.Stop(grace);
}

void CSitePublishing::Offer(const TelegramStructure::BasicTelegram& telegram) {
    // The session hands the processed telegram (a switch's choice index in m_org, its
    // product text as type name); the site gets the telegram as received, the choice
    // index beside it.
    if (!site::CSitePayloadCodec::IsWholeFrame(telegram)) {
        m_publisher.Publish(telegram); // counted and reported as refused
        return;
    }
    const TelegramStructure::BasicTelegram received =
        site::CSitePayloadCodec::FrameTelegram(telegram);
    std::optional<site::SwitchChoice> choice;
    if (const auto index = monitor::ChoiceIndexOf(received))
        choice = site::SwitchChoice{index->index, index->typeName};
    m_publisher.Publish(
        received, m_decoder ? m_decoder(received) : std::vector<site::DecodedValue>{}, choice);
}

void CSitePublishing::AddLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_linesLock);
    if (m_lines.size() >= MAX_PENDING_LINES) {
        ++m_linesLost;
        return;
    }
    m_lines.push_back(line);
}

std::vector<std::string> CSitePublishing::TakeLines() {
    std::lock_guard<std::mutex> guard(m_linesLock);
    std::vector<std::string> lines(m_lines.begin(), m_lines.end());
    m_lines.clear();
    if (m_linesLost > 0)
        lines.push_back(std::to_string(std::exchange(m_linesLost, 0)) +
                        " more lines of the publisher were left out");
    return lines;
}

} // namespace logger
