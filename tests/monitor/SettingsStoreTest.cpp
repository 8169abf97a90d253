/*
 * Tests for the settings store. The store holds every program setting as a public member with a
 * default, reads them with `LoadAll` from an INI file and writes them back with `SaveAll`. The
 * store is built from a settings path and a base folder, and path defaults derive from the base
 * folder. Most tests write a file by hand or save one, then load it into a fresh store and compare
 * all values at once through `AllValues`. The tests also cover damaged input, column width blocks
 * and tables, the numbered TCT list and the process-wide instance.
 */
#include "monitor/SettingsStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using monitor_test::ReadFile;
using monitor_test::TempDir;
using monitor_test::WriteFile;

namespace {

// Every stored value as "key=value", in storing order.
std::vector<std::string> AllValues(const CSettingsStore& s) {
    // The order matches the expected list in the first test, so a vector comparison checks every
    // setting and its position at once.
    std::vector<std::string> v;
    auto add = [&](const char* key, const auto& value) {
        std::ostringstream text;
        text << key << '=' << value;
        v.push_back(text.str());
    };
    add("m_bFileExcel", s.m_bFileExcel);
    add("m_bFileAddSerialProtocolToLogFile", s.m_bFileAddSerialProtocolToLogFile);
    add("m_bShowTRT", s.m_bShowTRT);
    add("m_bShowTCT", s.m_bShowTCT);
    add("m_bShowRCT", s.m_bShowRCT);
    add("m_bShowErrorMessages", s.m_bShowErrorMessages);
    add("m_bAutoscrollLog", s.m_bAutoscrollLog);
    add("m_bAutoscrollStat", s.m_bAutoscrollStat);
    add("m_sLogFilePath", s.m_sLogFilePath);
    add("m_sStatFilePath", s.m_sStatFilePath);
    add("m_sFilterFilePath", s.m_sFilterFilePath);
    add("m_sLogValueSeparator", s.m_sLogValueSeparator);
    add("m_sCmdFilePath", s.m_sCmdFilePath);
    add("m_sLastCSLScript", s.m_sLastCSLScript);
    add("m_iMaxLogLineListCtrl", s.m_iMaxLogLineListCtrl);
    add("m_iMaxStatLineListCtrl", s.m_iMaxStatLineListCtrl);
    add("m_iUsedSerialBaudRateIndex", s.m_iUsedSerialBaudRateIndex);
    add("m_bAutoloadPlugins", s.m_bAutoloadPlugins);
    std::ostringstream widths;
    // The width array is joined with a trailing comma after each value, so the count of entries
    // shows in the text too.
    for (const int w : s.m_LogColWidth) {
        widths << w << ',';
    }
    add("LogColWidth", widths.str());
    add("m_sComPortNum", s.m_sComPortNum);
    add("m_sReceiverType", s.m_sReceiverType);
    add("m_sDevice", s.m_sDevice);
    add("m_iMaxRawTelBufSize", s.m_iMaxRawTelBufSize);
    add("m_bAutoReconnect", s.m_bAutoReconnect);
    add("m_bTViolationFromTitle", s.m_bTViolationFromTitle);
    add("m_sTViolationWindowTitle", s.m_sTViolationWindowTitle);
    add("m_sTViolationWindowButton", s.m_sTViolationWindowButton);
    add("m_iTViolationHandler", s.m_iTViolationHandler);
    add("m_bTViolationAddLog", s.m_bTViolationAddLog);
    add("m_bTViolationTriggerDTR", s.m_bTViolationTriggerDTR);
    add("m_bTViolationSendClickMessage", s.m_bTViolationSendClickMessage);
    add("m_bTViolationBeep", s.m_bTViolationBeep);
    std::ostringstream list;
    for (const std::string& e : s.m_TCTFree) {
        list << '<' << e << '>';
    }
    add("m_TCTFree", list.str());
    // Both width tables are written the same way. Comparing addresses picks the label for each.
    for (const auto* table : {&s.m_LogColumnWidths, &s.m_StatColumnWidths}) {
        std::ostringstream entries;
        for (const auto& [key, width] : table->All()) {
            entries << '<' << key << '=' << width << '>';
        }
        add(table == &s.m_LogColumnWidths ? "LogColumnWidths" : "StatColumnWidths", entries.str());
    }
    return v;
}

class SettingsStoreTest : public testing::Test {
protected:
    TempDir dir;
    // The settings file lives in a fresh temporary folder. The base folder below it is never
    // created, except where a test makes it.
    std::string path = dir.File("Corvane.ini");
    std::string base = dir.Path() + "/base";
};

TEST_F(SettingsStoreTest, FreshStartGivesEveryDefault) {
    CSettingsStore store(path, base);
    // With no file, the load reports NotFound and leaves every default in place.
    EXPECT_EQ(store.LoadAll(), CIniFile::LoadStatus::NotFound);
    const std::vector<std::string> expected = {
        "m_bFileExcel=1",
        "m_bFileAddSerialProtocolToLogFile=0",
        "m_bShowTRT=1",
        "m_bShowTCT=1",
        "m_bShowRCT=1",
        "m_bShowErrorMessages=0",
        "m_bAutoscrollLog=1",
        "m_bAutoscrollStat=0",
        "m_sLogFilePath=" + base + "/Log",
        "m_sStatFilePath=" + base + "/Log",
        "m_sFilterFilePath=" + base,
        "m_sLogValueSeparator=;",
        "m_sCmdFilePath=CmdInterpret.ini",
        "m_sLastCSLScript=" + base,
        "m_iMaxLogLineListCtrl=300",
        "m_iMaxStatLineListCtrl=500",
        "m_iUsedSerialBaudRateIndex=6",
        "m_bAutoloadPlugins=1",
        "LogColWidth=30,32,38,82,74,80,58,80,52,50,50,50,20,38," +
            [] {
                // Counted with the 14 explicit widths (indices 0 to 13), these give 32 widths of
                // 40 for indices 14 to 45 and 209 zeros for 46 to 254. That is 255 entries in all.
                std::string s;
                for (int i = 14; i <= 45; ++i) {
                    s += "40,";
                }
                for (int i = 46; i <= 254; ++i) {
                    s += "0,";
                }
                return s;
            }(),
        "m_sComPortNum=/dev/ttyS0",
        "m_sReceiverType=Transceiver/Receiver",
        "m_sDevice=Serial",
        "m_iMaxRawTelBufSize=10000",
        "m_bAutoReconnect=1",
        "m_bTViolationFromTitle=1",
        "m_sTViolationWindowTitle=KBX62_SW  V.1.0.0.1 ",
        "m_sTViolationWindowButton=&Stop",
        "m_iTViolationHandler=0",
        "m_bTViolationAddLog=0",
        "m_bTViolationTriggerDTR=0",
        "m_bTViolationSendClickMessage=0",
        "m_bTViolationBeep=0",
        "m_TCTFree=<RD_SYS_SW_VERSION@A55AAB4B0000000000000000004B>",
        "LogColumnWidths=",
        "StatColumnWidths=",
    };
    EXPECT_EQ(AllValues(store), expected);
    // A store that was never loaded holds the same defaults, so construction alone sets them.
    EXPECT_EQ(AllValues(CSettingsStore(path, base)), expected) << "before any load";
}

TEST_F(SettingsStoreTest, SavedFileHoldsEverySectionAndTheDefaultTctEntry) {
    CSettingsStore store(path, base);
    store.LoadAll();
    ASSERT_TRUE(store.SaveAll()) << store.GetLastError();
    CIniFile ini(path);
    ASSERT_EQ(ini.Load(), CIniFile::LoadStatus::Ok);
    EXPECT_EQ(ini.GetPrivateProfileString("m_TCTFree", "0", "", 100),
              "RD_SYS_SW_VERSION@A55AAB4B0000000000000000004B");
    EXPECT_EQ(ini.GetPrivateProfileString("CorvaneView", "m_iMaxLogLineListCtrl", "", 100), "300");
    EXPECT_EQ(ini.GetPrivateProfileString("ModulCom", "m_sDevice", "", 100), "Serial");
    EXPECT_EQ(ini.GetPrivateProfileString("TViolation", "m_sTViolationWindowButton", "", 100),
              "&Stop");
    const std::string block = ini.GetPrivateProfileString("CorvaneView", "LogColWidth", "", 9999);
    // 255 widths of 4 bytes are 1020 bytes, written as two hex digits each, plus one more byte at
    // the end.
    EXPECT_EQ(block.size(), 2u * 1020u + 2u);
    EXPECT_EQ(block.substr(0, 16), "1E00000020000000") << "30 and 32, little-endian";
    // Saving leaves no other file behind and does not create the base folder.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Corvane.ini"});
}

TEST_F(SettingsStoreTest, EveryKeySurvivesASaveAndLoad) {
    CSettingsStore store(path, base);
    const std::vector<std::string> defaults = AllValues(store);

    store.m_bFileExcel = 0;
    store.m_bFileAddSerialProtocolToLogFile = 1;
    store.m_bShowTRT = 0;
    store.m_bShowTCT = 0;
    store.m_bShowRCT = 0;
    store.m_bShowErrorMessages = 1;
    store.m_bAutoscrollLog = 0;
    store.m_bAutoscrollStat = 1;
    store.m_sLogFilePath = "/var/log/corvane ";
    store.m_sStatFilePath = " /srv/stat";
    store.m_sFilterFilePath = "\"/home/u/filters\"";
    store.m_sLogValueSeparator = ",";
    store.m_sCmdFilePath = "/etc/corvane/Cmd=Interpret.ini";
    store.m_sLastCSLScript = "/home/u/script;1.csl";
    store.m_iMaxLogLineListCtrl = 1000;
    store.m_iMaxStatLineListCtrl = -5;
    store.m_iUsedSerialBaudRateIndex = 12;
    store.m_bAutoloadPlugins = 0;
    for (std::size_t i = 0; i < store.m_LogColWidth.size(); ++i) {
        // i * 1000 - 70000 runs from -70000 at index 0 to 184000 at index 254, so negative and
        // large widths both round-trip and every entry differs from its default.
        store.m_LogColWidth[i] = static_cast<int>(i) * 1000 - 70000;
    }
    store.m_sComPortNum = "/dev/ttyUSB3 - Transceiver";
    store.m_sReceiverType = "ZPK (receiver - shows subtelegrams)";
    store.m_sDevice = "USB";
    store.m_iMaxRawTelBufSize = 2147483647;
    store.m_bAutoReconnect = 0;
    store.m_bTViolationFromTitle = 0;
    store.m_sTViolationWindowTitle = "  Tester  ";
    store.m_sTViolationWindowButton = "";
    store.m_iTViolationHandler = 3;
    store.m_bTViolationAddLog = 1;
    store.m_bTViolationTriggerDTR = 1;
    store.m_bTViolationSendClickMessage = 1;
    store.m_bTViolationBeep = 1;
    store.m_TCTFree = {"A@A55AAB4B0000000000000000004B", "B@A55A", "C@00"};
    store.m_LogColumnWidths.Set("Deviation", 71);
    store.m_LogColumnWidths.Set("B-0", 0);
    store.m_LogColumnWidths.Set(monitor::CColumnWidthTable::PluginKey("T = %\t "), 66);
    store.m_StatColumnWidths.Set("Choice Index (calculated from RPS STATUS and CHOICE byte)",
                                 monitor::CColumnWidthTable::MAX_WIDTH);
    const std::vector<std::string> changed = AllValues(store);
    ASSERT_EQ(changed.size(), defaults.size());
    for (std::size_t i = 0; i < changed.size(); ++i) {
        // Guards the test itself: a value left at its default could not show that its key is saved
        // and read.
        EXPECT_NE(changed[i], defaults[i]) << "the test must change every value";
    }

    ASSERT_TRUE(store.SaveAll()) << store.GetLastError();
    CSettingsStore reread(path, base);
    EXPECT_EQ(reread.LoadAll(), CIniFile::LoadStatus::Ok);
    // The round trip keeps spaces at either end, quotes, `=` and `;` in values, an empty string,
    // negative numbers and the largest int.
    EXPECT_EQ(AllValues(reread), changed);
}

TEST_F(SettingsStoreTest, ReadsNamesWithoutRegardToCaseAndLeadingDigits) {
    // Section and key names differ in case from the stored names, and the values test the number
    // parsing.
    WriteFile(path, "[corvaneview]\n"
                    "M_IMAXLOGLINELISTCTRL=120 lines\n"
                    "m_bShowTRT=0\n"
                    "m_sLogValueSeparator=\n"
                    "m_iMaxStatLineListCtrl=many\n"
                    "[MODULCOM]\n"
                    "m_sdevice=USB\n");
    CSettingsStore store(path, base);
    ASSERT_EQ(store.LoadAll(), CIniFile::LoadStatus::Ok);
    // A number is read from its leading digits, so "120 lines" gives 120.
    EXPECT_EQ(store.m_iMaxLogLineListCtrl, 120);
    EXPECT_EQ(store.m_bShowTRT, 0);
    EXPECT_EQ(store.m_sLogValueSeparator, "") << "an empty value is not the default";
    EXPECT_EQ(store.m_iMaxStatLineListCtrl, 500) << "no digits: default";
    EXPECT_EQ(store.m_sDevice, "USB");
    // A key absent from the file keeps its default.
    EXPECT_EQ(store.m_bShowTCT, 1);
}

TEST_F(SettingsStoreTest, DamagedColumnBlockGivesDefaultWidths) {
    CSettingsStore store(path, base);
    // Filling the widths with 7 makes the stored block differ from the defaults, so falling back
    // to the defaults is visible.
    store.m_LogColWidth.fill(7);
    ASSERT_TRUE(store.SaveAll());
    CIniFile ini(path);
    ASSERT_EQ(ini.Load(), CIniFile::LoadStatus::Ok);
    const std::string good = ini.GetPrivateProfileString("CorvaneView", "LogColWidth", "", 9999);

    std::string badSum = good;
    // The last hex digit is always changed to a different digit, damaging the trailing byte while
    // the length stays right.
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    // The cases are a bad trailing byte, the first byte cut off, an extra byte, an empty value and
    // non-hex text. Each must reset all widths to the defaults.
    const std::string cases[] = {badSum, good.substr(2), good + "00", "", "zz"};
    for (const std::string& block : cases) {
        ASSERT_TRUE(ini.WritePrivateProfileString("CorvaneView", "LogColWidth", block));
        ASSERT_TRUE(ini.Save());
        CSettingsStore reread(path, base);
        reread.LoadAll();
        EXPECT_EQ(reread.m_LogColWidth, CSettingsStore::DefaultLogColWidths()) << block;
    }
}

TEST_F(SettingsStoreTest, ColumnWidthEntriesThatAreNoWidthsAreLeftOut) {
    // Only whole non-negative numbers in range are kept. "12px", "-5", an empty value, an
    // overflowing value and 100001 are all dropped. "date = 0070 " is read with its spaces and
    // leading zeros removed.
    WriteFile(path, "[LogColumnWidths]\n"
                    "Time=61\n"
                    "date = 0070 \n"
                    "Data (hex)=12px\n"
                    "ID (hex)=-5\n"
                    "Status (hex)=\n"
                    "B-3=99999999999\n"
                    "B-4=100001\n"
                    "TIME=5\n"
                    "[StatColumnWidths]\n"
                    "Heard by=150\n");
    CSettingsStore store(path, base);
    ASSERT_EQ(store.LoadAll(), CIniFile::LoadStatus::Ok);
    monitor::CColumnWidthTable log;
    log.Set("Time", 61); // the first entry of a key is the one read
    log.Set("Date", 70);
    EXPECT_EQ(store.m_LogColumnWidths, log);
    // Lookup in a width table ignores case.
    EXPECT_EQ(store.m_StatColumnWidths.Find("HEARD BY"), 150);
}

TEST_F(SettingsStoreTest, SavingReplacesTheWidthEntries) {
    // The section mixes a comment, an entry that will be removed, a plugin entry and an entry that
    // is no width.
    WriteFile(path, "[LogColumnWidths]\n"
                    "; widths by column\n"
                    "Time=61\n"
                    "Plugin:Temp=80\n"
                    "Date=junk\n");
    CSettingsStore store(path, base);
    ASSERT_EQ(store.LoadAll(), CIniFile::LoadStatus::Ok);
    store.m_LogColumnWidths.Remove("Time");
    store.m_LogColumnWidths.Set("B-0", 33);
    ASSERT_TRUE(store.SaveAll()) << store.GetLastError();
    // Comments stay; the entries are the table's.
    const std::string section = "[LogColumnWidths]\n"
                                "; widths by column\n"
                                "Plugin:Temp=80\n"
                                "B-0=33\n\n";
    // The plugin entry kept from the load comes before the new B-0 entry. Date=junk is gone
    // because it was never loaded, and the section ends with a blank line.
    EXPECT_EQ(ReadFile(path).substr(0, section.size()), section);
}

TEST_F(SettingsStoreTest, DamagedFilesGiveDefaults) {
    // Starts with control bytes and holds invalid bytes and an embedded NUL. `sizeof - 1` keeps
    // every byte except the final terminator.
    static const char kJunk[] = "\0\1\2\3[CorvaneView\xff\xfe\n\0m_iMaxLogLineListCtrl=5";
    // Besides the binary text, the cases are a header missing its `[`, a header never closed, and
    // a single line of about 3 MB.
    const std::string cases[] = {
        std::string(kJunk, sizeof kJunk - 1),
        "CorvaneView]\nm_iMaxLogLineListCtrl=5\n",
        "[CorvaneView\nm_iMaxLogLineListCtrl=5\n",
        "[CorvaneView]\nm_iMaxLogLineListCtrl" + std::string(3000000, ' ') + "x\n",
    };
    const std::vector<std::string> defaults = AllValues(CSettingsStore(path, base));
    for (const std::string& text : cases) {
        WriteFile(path, text);
        CSettingsStore store(path, base);
        store.LoadAll();
        EXPECT_EQ(AllValues(store), defaults);
    }
}

TEST_F(SettingsStoreTest, SaveKeepsForeignContent) {
    WriteFile(path, "; hand-written note\n[Other]\nx=1\n[CorvaneView]\nm_bShowTRT=0\nextra=2\n");
    CSettingsStore store(path, base);
    store.LoadAll();
    store.m_bShowTRT = 1;
    ASSERT_TRUE(store.SaveAll());
    const std::string text = ReadFile(path);
    // The note, the foreign section and its order come first unchanged, with only the store's
    // value updated.
    EXPECT_EQ(text.rfind("; hand-written note\n[Other]\nx=1\n[CorvaneView]\nm_bShowTRT=1\n", 0), 0u)
        << text;
    CIniFile ini(path);
    ini.Load();
    // A key the store does not know stays in the store's own section.
    EXPECT_EQ(ini.GetPrivateProfileInt("CorvaneView", "extra", 0), 2);

    // Saving without a load first keeps the foreign content too.
    CSettingsStore other(path, base);
    ASSERT_TRUE(other.SaveAll());
    ini.Load();
    EXPECT_EQ(ini.GetPrivateProfileInt("Other", "x", 0), 1);
}

TEST_F(SettingsStoreTest, SaveFailureIsReported) {
    // The folder of this path does not exist, so the file cannot be written and an error text must
    // be given.
    CSettingsStore store(dir.File("missing/Corvane.ini"), base);
    EXPECT_FALSE(store.SaveAll());
    EXPECT_FALSE(store.GetLastError().empty());

    CSettingsStore badValue(path, base);
    badValue.m_sDevice = "two\nlines";
    EXPECT_FALSE(badValue.SaveAll());
    CSettingsStore reread(path, base);
    reread.LoadAll();
    // The newline makes the whole save fail. A fresh load finds none of the store's values, not
    // even the valid ones.
    EXPECT_EQ(reread.m_sDevice, "Serial") << "a value that cannot be stored is not stored";
    EXPECT_EQ(reread.m_sReceiverType, "Transceiver/Receiver");
}

TEST_F(SettingsStoreTest, LongTextIsCutAtTheBuffer) {
    CSettingsStore store(path, base);
    store.m_sCmdFilePath = std::string(70000, 'c');
    ASSERT_TRUE(store.SaveAll());
    CSettingsStore reread(path, base);
    reread.LoadAll();
    // Texts are read through a buffer of `TEXT_BUFFER_SIZE`. One place is left for the terminator,
    // so a longer text comes back that size less one.
    EXPECT_EQ(reread.m_sCmdFilePath, std::string(CSettingsStore::TEXT_BUFFER_SIZE - 1, 'c'));
}

TEST_F(SettingsStoreTest, TctListStopsAtTheFirstMissingOrEmptyKey) {
    const std::string fallback = CSettingsStore::DEFAULT_TCT_FREE_ENTRY;
    struct Case {
        const char* section;
        CStringArray read;     // ReadList
        CStringArray settings; // m_TCTFree after LoadAll
    };
    // Keys are read as 0, 1, 2 and so on, stopping at the first missing or empty one, in whatever
    // order the file holds them. An empty result makes the settings fall back to the default
    // entry.
    const Case cases[] = {
        {"0=a\n1=b\n3=d\n", {"a", "b"}, {"a", "b"}},
        {"0=a\n1=\n2=c\n", {"a"}, {"a"}},
        {"2=c\n0=a\n1=b\n", {"a", "b", "c"}, {"a", "b", "c"}},
        {"1=b\n", {}, {fallback}},
        {"0=\n", {}, {fallback}},
    };
    for (const Case& c : cases) {
        WriteFile(path, std::string("[m_TCTFree]\n") + c.section);
        CSettingsStore store(path, base);
        store.LoadAll();
        // The section name is matched without regard to case.
        EXPECT_EQ(store.ReadList("M_TCTFREE"), c.read) << c.section;
        EXPECT_EQ(store.m_TCTFree, c.settings) << c.section;
    }
}

TEST_F(SettingsStoreTest, ShorterTctListLeavesNoStaleEntries) {
    WriteFile(path, "[m_TCTFree]\n0=a\n1=b\n2=c\n3=d\nname=kept\n5=f\n");
    CSettingsStore store(path, base);
    store.LoadAll();
    // Key 4 is missing, so 5=f is not read.
    ASSERT_EQ(store.m_TCTFree, (CStringArray{"a", "b", "c", "d"}));
    store.m_TCTFree = {"a", "c"};
    ASSERT_TRUE(store.SaveAll());

    CSettingsStore reread(path, base);
    reread.LoadAll();
    EXPECT_EQ(reread.m_TCTFree, (CStringArray{"a", "c"}));
    CIniFile ini(path);
    ini.Load();
    EXPECT_EQ(ini.GetPrivateProfileString("m_TCTFree", "name", "", 100), "kept");
    // Saving a shorter list removes the stale numbered keys but keeps keys that are not list
    // numbers.
    EXPECT_FALSE(ini.HasKey("m_TCTFree", "2"));
    EXPECT_FALSE(ini.HasKey("m_TCTFree", "3"));

    // A list that grows again does not pick up anything left behind.
    reread.m_TCTFree = {"a", "c", "x"};
    ASSERT_TRUE(reread.SaveAll());
    CSettingsStore third(path, base);
    third.LoadAll();
    // The reload holds exactly the three saved entries.
    EXPECT_EQ(third.m_TCTFree, (CStringArray{"a", "c", "x"}));
}

TEST_F(SettingsStoreTest, InstanceUsesTheCurrentDirectoryAtCreation) {
    // The current directory is changed for the whole process, and the instance takes its paths
    // from it when created.
    std::filesystem::current_path(dir.Path());
    CSettingsStore& first = CSettingsStore::Instance();
    EXPECT_EQ(first.GetIniPath(), dir.Path() + "/Corvane.ini");
    EXPECT_EQ(first.GetBaseFolder(), dir.Path());
    EXPECT_EQ(first.m_sLogFilePath, dir.Path() + "/Log");

    std::filesystem::create_directory(base);
    std::filesystem::current_path(base);
    // A later call returns the same object, with the paths it had at creation, even though the
    // directory has changed.
    EXPECT_EQ(&CSettingsStore::Instance(), &first) << "created once";
    EXPECT_EQ(CSettingsStore::Instance().GetIniPath(), dir.Path() + "/Corvane.ini");

    CSettingsStore::DeleteInstance();
    // After deletion, the next call builds a new instance from the current directory.
    EXPECT_EQ(CSettingsStore::Instance().GetIniPath(), base + "/Corvane.ini");
    // Deletes again, so that no instance is left for later tests.
    CSettingsStore::DeleteInstance();
}

} // namespace
