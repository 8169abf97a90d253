#pragma once

#include "inifile/IniFile.h"
#include "monitor/ColumnWidthTable.h"

#include "linkwell/Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// All persistent settings of the main program, backed by "Corvane.ini". The values are
// plain public members that the rest of the program reads and changes directly (no change
// notification); LoadAll() fills them once at start, SaveAll() writes them back once at the
// end. Keys are named after the members; flags (m_b) and integers (m_i) are stored as
// decimal text, texts (m_s) as they are, LogColWidth as a checksummed hexadecimal block,
// m_TCTFree as a numbered list in its own section and the column width tables as one
// "key=pixels" entry per column in their own sections.
//
// The process-wide store is created by the first Instance() call and deleted by its owner
// through DeleteInstance(). Tests construct their own store on a file of their choice.
//
// Thread affinity: the user-interface thread. Not synchronised.
class CSettingsStore {
public:
    static constexpr std::size_t LOG_COL_COUNT = 255;
    // Text values are read as through a buffer of this size (longer values are cut).
    static constexpr std::size_t TEXT_BUFFER_SIZE = 65535;
    using ColumnWidths = std::array<int, LOG_COL_COUNT>;

    static constexpr const char* SECTION_VIEW = "CorvaneView";
    static constexpr const char* SECTION_MODUL = "ModulCom";
    static constexpr const char* SECTION_VIOLATION = "TViolation";
    static constexpr const char* SECTION_TCT_FREE = "m_TCTFree";
    static constexpr const char* SECTION_LOG_COLUMN_WIDTHS = "LogColumnWidths";
    static constexpr const char* SECTION_STAT_COLUMN_WIDTHS = "StatColumnWidths";
    static constexpr const char* DEFAULT_TCT_FREE_ENTRY =
        "RD_SYS_SW_VERSION@A55AAB4B0000000000000000004B";

    // The store of the process, on the settings file and base folder that CSettingsLocation
    // chooses at the moment of the first call: "Corvane.ini" in the current directory, or
    // for an installed program the user's XDG folders (created when missing).
    static CSettingsStore& Instance();
    // Deletes the store made by Instance(); the next Instance() makes a new one.
    static void DeleteInstance();

    // A store on `iniPath` whose path defaults derive from `baseFolder`. Every value starts
    // at its default; nothing is read until LoadAll().
    CSettingsStore(std::string iniPath, std::string baseFolder);
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    const std::string& GetIniPath() const { return m_ini.GetPath(); }
    const std::string& GetBaseFolder() const { return m_baseFolder; }

    // Reads the file and every value; a missing, unreadable or damaged file, section or key
    // gives the default. The result tells what happened to the file itself.
    CIniFile::LoadStatus LoadAll();
    // Writes every value into the file (other sections, keys and comments stay) and replaces
    // the file atomically. false when a value could not be stored or the file could not be
    // written; GetLastError() says why, and the old file is then left as it was.
    bool SaveAll();
    const std::string& GetLastError() const { return m_lastError; }

    // The log list's default column widths, in pixels for the font they were laid out for
    // (see CColumnWidthScaler).
    static const ColumnWidths& DefaultLogColWidths();

    // Typed access to the loaded document (in memory; SaveAll() writes it out).
    int ReadInt(std::string_view section, std::string_view key, int def) const;
    bool WriteInt(std::string_view section, std::string_view key, int value);
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view def) const;
    bool WriteText(std::string_view section, std::string_view key, std::string_view text);
    bool ReadBlock(std::string_view section, std::string_view key, void* data,
                   std::size_t size) const;
    bool WriteBlock(std::string_view section, std::string_view key, const void* data,
                    std::size_t size);
    // Entries under the keys "0", "1", ... up to the first missing or empty one.
    CStringArray ReadList(std::string_view section) const;
    // Stores the entries under "0" to "n-1" and removes the keys "n", "n+1", ... left from a
    // longer list, so a removed entry does not come back. An empty entry would end the list
    // when it is read back.
    bool WriteList(std::string_view section, const CStringArray& list);
    monitor::CColumnWidthTable ReadWidths(std::string_view section) const;
    // Writes every entry of `widths` and removes the section's other entries.
    bool WriteWidths(std::string_view section, const monitor::CColumnWidthTable& widths);

    // Section "CorvaneView".
    int m_bFileExcel = 1;
    int m_bFileAddSerialProtocolToLogFile = 0;
    int m_bShowTRT = 1;
    int m_bShowTCT = 1;
    int m_bShowRCT = 1;
    int m_bShowErrorMessages = 0;
    int m_bAutoscrollLog = 1;
    int m_bAutoscrollStat = 0;
    std::string m_sLogFilePath;
    std::string m_sStatFilePath;
    std::string m_sFilterFilePath;
    std::string m_sLogValueSeparator;
    std::string m_sCmdFilePath;
    std::string m_sLastCSLScript;
    int m_iMaxLogLineListCtrl = 300;
    int m_iMaxStatLineListCtrl = 500;
    int m_iUsedSerialBaudRateIndex = 6;
    int m_bAutoloadPlugins = 1;
    // The log list's widths by column position as earlier versions kept them (see
    // monitor::CLogColumnLayout, which reads it when m_LogColumnWidths is empty and writes it
    // from that table).
    ColumnWidths m_LogColWidth{};

    // Section "ModulCom".
    std::string m_sComPortNum;
    std::string m_sReceiverType;
    std::string m_sDevice;
    int m_iMaxRawTelBufSize = 10000;
    // A port that goes away while receiving is reopened as soon as it is back.
    int m_bAutoReconnect = 1;

    // Section "TViolation".
    int m_bTViolationFromTitle = 1;
    std::string m_sTViolationWindowTitle;
    std::string m_sTViolationWindowButton;
    int m_iTViolationHandler = 0;
    int m_bTViolationAddLog = 0;
    int m_bTViolationTriggerDTR = 0;
    int m_bTViolationSendClickMessage = 0;
    int m_bTViolationBeep = 0;

    // Section "m_TCTFree": saved frames of the free command editor, "name@HEXBYTES".
    CStringArray m_TCTFree;

    // Sections "LogColumnWidths" and "StatColumnWidths": the widths the user gave the columns
    // of the log and statistics lists, "<column key>=<pixels>" (see monitor::ColumnSizing); an
    // entry that is not a width is left out. Saving replaces the section's entries.
    monitor::CColumnWidthTable m_LogColumnWidths;
    monitor::CColumnWidthTable m_StatColumnWidths;

private:
    // Walks every key in a fixed order, reading it (with its default) or writing it.
    bool Exchange(bool save);

    CIniFile m_ini;
    std::string m_baseFolder;
    bool m_documentLoaded = false;
    std::string m_lastError;
};
