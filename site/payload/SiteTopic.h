#pragma once
// Topic names of a site: corvane/<site>/<receiver>/telegram, .../status, .../statistics.
// Site and receiver names are single topic levels: not empty, no '/', '+', '#' or NUL.

#include <optional>
#include <string>
#include <string_view>

namespace site {

enum class TopicKind { Telegram, Status, Statistics };

struct TopicName {
    std::string site;
    std::string receiver;
    TopicKind kind = TopicKind::Telegram;
};

class CSiteTopic {
public:
    // TRUE when `name` may stand as one level of a topic (see above).
    static bool IsValidLevel(std::string_view name);
    // The topic of `kind` for the receiver; the names must be valid levels.
    static std::string Build(const std::string& site, const std::string& receiver, TopicKind kind);
    // The filter that matches `kind` for every receiver of the site.
    static std::string SiteFilter(const std::string& site, TopicKind kind);
    // The parts of a topic of ours; nothing for any other topic.
    static std::optional<TopicName> Parse(std::string_view topic);
};

} // namespace site
