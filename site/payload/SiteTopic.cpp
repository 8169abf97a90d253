/*
 * Builds, filters and parses the broker topics corvane/<site>/<receiver>/<kind>, where kind is
 * telegram, status or statistics. KindLevel supplies the last level both when building and when
 * parsing. IsValidLevel decides which site and receiver names may stand as a level.
 */
#include "site/payload/SiteTopic.h"

namespace site {
namespace {

constexpr std::string_view kRoot = "corvane";

std::string_view KindLevel(TopicKind kind) {
    switch (kind) {
    case TopicKind::Status:
        return "status";
    case TopicKind::Statistics:
        return "statistics";
    case TopicKind::Telegram:
        break;
    }
    return "telegram";
}

} // namespace

bool CSiteTopic::IsValidLevel(std::string_view name) {
    // Rejects empty names and any name containing the level separator, the MQTT wildcards + and #,
    // or NUL; the explicit length of 4 keeps the NUL in the set.
    return !name.empty() && name.find_first_of(std::string_view("/+#\0", 4)) == name.npos;
}

std::string CSiteTopic::Build(const std::string& site, const std::string& receiver,
                              TopicKind kind) {
    std::string topic(kRoot);
    topic.append("/").append(site).append("/").append(receiver).append("/");
    topic.append(KindLevel(kind));
    return topic;
}

std::string CSiteTopic::SiteFilter(const std::string& site, TopicKind kind) {
    // The single-level wildcard in the receiver's place matches every receiver of the site.
    return Build(site, "+", kind);
}

std::optional<TopicName> CSiteTopic::Parse(std::string_view topic) {
    std::string_view levels[4];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t end = topic.find('/', start);
        // A fifth level ends parsing at once.
        if (count == 4)
            return std::nullopt;
        levels[count++] = topic.substr(start, end == topic.npos ? topic.npos : end - start);
        if (end == topic.npos)
            break;
        start = end + 1;
    }
    // The root must match, and the site and receiver must be valid levels, so an empty level such
    // as the one in corvane//r/status fails.
    if (count != 4 || levels[0] != kRoot || !IsValidLevel(levels[1]) || !IsValidLevel(levels[2]))
        return std::nullopt;
    TopicName name{std::string(levels[1]), std::string(levels[2]), TopicKind::Telegram};
    if (levels[3] == KindLevel(TopicKind::Status))
        name.kind = TopicKind::Status;
    else if (levels[3] == KindLevel(TopicKind::Statistics))
        name.kind = TopicKind::Statistics;
    else if (levels[3] != KindLevel(TopicKind::Telegram))
        return std::nullopt;
    return name;
}

} // namespace site
