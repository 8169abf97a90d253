/*
 * Tests SGeneralSettings, an editable set of general settings copied from a CSettingsStore with
 * FromStore and written back with ApplyTo. ParseLines accepts a whole number from 1 to 100000.
 * Problem reports what is invalid; in that case ApplyTo returns false and writes nothing, not even
 * the valid fields.
 */
#include "monitor/GeneralSettings.h"

#include <gtest/gtest.h>

#include <string>

using monitor::SGeneralSettings;

namespace {

class GeneralSettingsTest : public ::testing::Test {
protected:
    // The refusal checks rely on this store holding a log window of 300 lines and showTRT set to
    // 1.
    CSettingsStore m_store{"/nonexistent/Corvane.ini", "/tmp"};
};

TEST_F(GeneralSettingsTest, LineLimitsNeedAWholeNumberWithinBounds) {
    struct Case {
        const char* text;
        std::optional<int> lines;
    };
    // Surrounding spaces are allowed, as in " 250 ". A number that overflows, a fraction or
    // trailing letters give no value, and so do values outside 1 to 100000.
    const Case cases[] = {
        {"1", 1},
        {" 250 ", 250},
        {"100000", 100000},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"100001", std::nullopt},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"99999999999", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SGeneralSettings::ParseLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST_F(GeneralSettingsTest, EveryValueReachesItsKey) {
    SGeneralSettings values = SGeneralSettings::FromStore(m_store);
    values.showTRT = false;
    values.showRCT = false;
    values.showTCT = false;
    values.showErrorMessages = true;
    values.baudIndex = 12;
    values.separator = ",";
    values.logLines = "42";
    values.statLines = "77";
    values.autoloadPlugins = false;
    ASSERT_TRUE(values.ApplyTo(m_store));
    // Booleans are stored as 0 and 1, and the line counts are stored as numbers parsed from their
    // text.
    EXPECT_EQ(m_store.m_bShowTRT, 0);
    EXPECT_EQ(m_store.m_bShowRCT, 0);
    EXPECT_EQ(m_store.m_bShowTCT, 0);
    EXPECT_EQ(m_store.m_bShowErrorMessages, 1);
    EXPECT_EQ(m_store.m_iUsedSerialBaudRateIndex, 12);
    EXPECT_EQ(m_store.m_sLogValueSeparator, ",");
    EXPECT_EQ(m_store.m_iMaxLogLineListCtrl, 42);
    EXPECT_EQ(m_store.m_iMaxStatLineListCtrl, 77);
    EXPECT_EQ(m_store.m_bAutoloadPlugins, 0);
}

TEST_F(GeneralSettingsTest, RefusedValuesStoreNothing) {
    struct Case {
        const char* what;
        std::string logLines, statLines, separator;
        const char* problem;
    };
    const Case cases[] = {
        {"log 0", "0", "500", ";", "Log window must be a whole number from 1 to 100000."},
        {"stat text", "300", "many", ";",
         "Statistical window must be a whole number from 1 to 100000."},
        {"long separator", "300", "500", ";;", "one character"},
    };
    for (const Case& c : cases) {
        SGeneralSettings values = SGeneralSettings::FromStore(m_store);
        values.showTRT = false;
        values.logLines = c.logLines;
        values.statLines = c.statLines;
        values.separator = c.separator;
        ASSERT_TRUE(values.Problem()) << c.what;
        // Only part of the problem text is matched, so the check does not depend on the full
        // wording.
        EXPECT_NE(values.Problem()->find(c.problem), std::string::npos) << *values.Problem();
        EXPECT_FALSE(values.ApplyTo(m_store)) << c.what;
        // showTRT was changed to false in the values but is still 1 in the store, which shows a
        // refused apply writes no field at all.
        EXPECT_EQ(m_store.m_bShowTRT, 1) << c.what;
        EXPECT_EQ(m_store.m_iMaxLogLineListCtrl, 300) << c.what;
    }
}

} // namespace
