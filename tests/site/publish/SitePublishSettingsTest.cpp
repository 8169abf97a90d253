#include "site/publish/SitePublishSettings.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using site::SSitePublishSettings;

TEST(SitePublishSettingsTest, AFileWithoutTheSectionGivesPublishingOffAndTheDefaults) {
    monitortest::TempFolder folder;
    CSettingsStore store(folder.Write("Corvane.ini", "[CorvaneView]\nm_bShowTRT=0\n"),
                         folder.Path());
    store.LoadAll();
    EXPECT_EQ(SSitePublishSettings::FromStore(store), SSitePublishSettings());
    EXPECT_FALSE(SSitePublishSettings().enabled);
    EXPECT_EQ(SSitePublishSettings().queueLimit, 10000);
}

TEST(SitePublishSettingsTest, EveryValueSurvivesASaveAndLoadAndTheOtherKeysStayAsTheyWere) {
    monitortest::TempFolder folder;
    const std::string before = "; kept comment\n"
                               "[CorvaneView]\n"
                               "m_bShowTRT=0\n"
                               "m_sLogFilePath=/var/log/corvane\n"
                               "[Foreign]\n"
                               "answer=42\n";
    const std::string path = folder.Write("Corvane.ini", before);
    SSitePublishSettings written;
    written.enabled = true;
    written.address = "mqtts://broker.example:8883/plant";
    written.receiver = "floor-2";
    written.caFile = "/etc/ssl/site ca.pem";
    written.queueLimit = 2500;
    written.credentialsFile = "/home/engineer/.config/corvane/broker credentials";
    {
        CSettingsStore store(path, folder.Path());
        store.LoadAll();
        ASSERT_TRUE(written.ToStore(store));
        ASSERT_TRUE(store.SaveAll()) << store.GetLastError();
    }
    CSettingsStore reread(path, folder.Path());
    reread.LoadAll();
    EXPECT_EQ(SSitePublishSettings::FromStore(reread), written);
    EXPECT_EQ(reread.m_bShowTRT, 0);
    EXPECT_EQ(reread.m_sLogFilePath, "/var/log/corvane");
    EXPECT_EQ(reread.ReadInt("Foreign", "answer", 0), 42);

    const std::string text = monitortest::TempFolder::Read(path);
    EXPECT_NE(text.find("; kept comment"), std::string::npos);
    EXPECT_NE(text.find("[SitePublishing]"), std::string::npos);
    EXPECT_NE(text.find("m_bSitePublish=1"), std::string::npos);
    EXPECT_NE(text.find("m_iSiteQueueLimit=2500"), std::string::npos);
}

} // namespace
