#include "site/payload/SiteTopic.h"

#include <gtest/gtest.h>

namespace {

using site::CSiteTopic;
using site::TopicKind;

TEST(SiteTopicTest, BuildsAndReadsTheThreeTopics) {
    const struct {
        TopicKind kind;
        const char* topic;
    } cases[] = {
        {TopicKind::Telegram, "corvane/plant-7/floor-2/telegram"},
        {TopicKind::Status, "corvane/plant-7/floor-2/status"},
        {TopicKind::Statistics, "corvane/plant-7/floor-2/statistics"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSiteTopic::Build("plant-7", "floor-2", c.kind), c.topic);
        const auto name = CSiteTopic::Parse(c.topic);
        ASSERT_TRUE(name) << c.topic;
        EXPECT_EQ(name->site, "plant-7");
        EXPECT_EQ(name->receiver, "floor-2");
        EXPECT_EQ(name->kind, c.kind);
    }
    EXPECT_EQ(CSiteTopic::SiteFilter("plant-7", TopicKind::Telegram), "corvane/plant-7/+/telegram");
}

TEST(SiteTopicTest, OtherTopicsAreNotOurs) {
    for (const char* topic :
         {"", "corvane", "corvane/plant-7/floor-2", "corvane/plant-7/floor-2/telegram/x",
          "other/plant-7/floor-2/telegram", "corvane//floor-2/telegram",
          "corvane/plant-7//telegram", "corvane/plant-7/floor-2/telegrams",
          "corvane/plant-7/+/telegram", "/corvane/plant-7/floor-2/telegram"})
        EXPECT_FALSE(CSiteTopic::Parse(topic)) << topic;
}

TEST(SiteTopicTest, NamesAreSingleLevels) {
    EXPECT_TRUE(CSiteTopic::IsValidLevel("floor-2.wing b"));
    for (std::string_view name :
         {std::string_view(""), std::string_view("a/b"), std::string_view("a+"),
          std::string_view("#"), std::string_view("a\0b", 3)})
        EXPECT_FALSE(CSiteTopic::IsValidLevel(name));
}

} // namespace
