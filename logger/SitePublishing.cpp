/*
 * Wraps the site publisher: the address string is formatted before the publisher is built, the
 * publisher's log callback feeds AddLine from its own threads, and Offer turns each kept telegram
 * into a publish call with its decoded values.
 */
#include "logger/SitePublishing.h"

#include "site/publish/ReceivedTelegram.h"

#include <utility>

namespace logger {

CSitePublishing::CSitePublishing(site::PublisherOptions options)
    : m_address(site::CBrokerAddress::Format(options.connection.address)),
      m_publisher(std::move(options), [this](const std::string& line) { AddLine(line); }) {}

bool CSitePublishing::Start(std::string* error) {
    return m_publisher.Start(error);
}

void CSitePublishing::Stop(std::chrono::milliseconds grace) {
    m_publisher.Stop(grace);
}

void CSitePublishing::Offer(const TelegramStructure::BasicTelegram& telegram) {
    // A telegram that ReceivedTelegram rejects is still handed over in its raw form, without
    // values or choice.
    const auto received = site::ReceivedTelegram(telegram);
    if (!received) {
        m_publisher.Publish(telegram); // counted and reported as refused
        return;
    }
    m_publisher.Publish(received->telegram,
                        m_decoder ? m_decoder(received->telegram)
                                  : std::vector<site::DecodedValue>{},
                        received->choice);
}

void CSitePublishing::AddLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_linesLock);
    if (m_lines.size() >= MAX_PENDING_LINES) {
        ++m_linesLost;
        return;
    }
    m_lines.push_back(line);
}

// Past MAX_PENDING_LINES, lines are only counted; TakeLines ends with one line giving that count
// and then resets it.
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
