/*
 * Checks FillPluginInfo on constexpr records. With all four outputs given, it writes name, version
 * and description, joins date and time with one blank into created, and returns 0. With an empty
 * or null name, or a null name or description pointer, it returns -1, and the "kept" strings show
 * that no output is touched.
 */
#include "plugins/kit/PluginVersionRecord.h"

#include <gtest/gtest.h>

namespace {

constexpr CPluginVersionRecord kReadout{"Readout", "1.4.0.2", "PAv1.0 Corvane Readout plugin",
                                        "Jan 13 2010", "09:47:07"};

} // namespace

TEST(PluginVersionRecord, GetPluginInfoGetsNameVersionCreatedAndDescription) {
    std::string name, version, created, description;
    EXPECT_EQ(kReadout.FillPluginInfo(&name, &version, &created, &description), 0);
    EXPECT_EQ(name, "Readout");
    EXPECT_EQ(version, "1.4.0.2");
    EXPECT_EQ(created, "Jan 13 2010 09:47:07");
    EXPECT_EQ(description, "PAv1.0 Corvane Readout plugin");
}

TEST(PluginVersionRecord, WhatCannotBeGivenIsMinusOneAndWritesNothing) {
    constexpr CPluginVersionRecord unnamed{"", "1.0", "PAv1.0 x", "Jan 13 2010", "09:47:07"};
    constexpr CPluginVersionRecord noName{nullptr, "1.0", "PAv1.0 x", "Jan 13 2010", "09:47:07"};
    std::string name = "kept", version = "kept", created = "kept", description = "kept";
    const struct {
        const CPluginVersionRecord& record;
        std::string* name;
        std::string* description;
    } cases[] = {
        {unnamed, &name, &description},
        {noName, &name, &description},
        {kReadout, nullptr, &description},
        {kReadout, &name, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.record.FillPluginInfo(c.name, &version, &created, c.description), -1);
        EXPECT_EQ(name, "kept");
        EXPECT_EQ(version, "kept");
        EXPECT_EQ(created, "kept");
        EXPECT_EQ(description, "kept");
    }
}
