/*
 * Keeps every persistent setting in public members and moves them to and from an in-memory
 * CIniFile document. Exchange() walks all keys in one fixed order and either reads each one with
 * its default or writes it, so loading and saving always agree on names and sections. LoadAll()
 * loads the file and then reads. SaveAll() writes into the document and saves the file, loading it
 * first if that never happened so that unrelated content survives. Instance() builds one
 * process-wide store on the location CSettingsLocation picks.
 */
#include "monitor/SettingsStore.h"

#include "monitor/SettingsLocation.h"

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>

namespace {

// Guards only the creation and deletion of g_instance; the store it hands out is not guarded.
std::mutex g_instanceLock;
std::unique_ptr<CSettingsStore> g_instance;

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// 255 widths of 4 bytes each, which is 1020 bytes.
constexpr std::size_t BLOCK_SIZE = CSettingsStore::LOG_COL_COUNT * 4;

// The block holds the widths as 32-bit little-endian numbers, whatever the host order.
std::array<unsigned char, BLOCK_SIZE> PackWidths(const CSettingsStore::ColumnWidths& widths) {
    std::array<unsigned char, BLOCK_SIZE> block{};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // A negative width wraps to its 32-bit pattern, and UnpackWidths casts it back to the same
        // int. A width of 300 is stored as the bytes 2C 01 00 00.
        const auto v = static_cast<std::uint32_t>(widths[i]);
        for (std::size_t b = 0; b < 4; ++b) {
            block[4 * i + b] = static_cast<unsigned char>((v >> (8 * b)) & 0xFF);
        }
    }
    return block;
}

CSettingsStore::ColumnWidths UnpackWidths(const std::array<unsigned char, BLOCK_SIZE>& block) {
    CSettingsStore::ColumnWidths widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            v |= static_cast<std::uint32_t>(block[4 * i + b]) << (8 * b);
        }
        widths[i] = static_cast<int>(v);
    }
    return widths;
}

} // namespace

CSettingsStore& CSettingsStore::Instance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance) {
        const CSettingsLocation location = CSettingsLocation::OfProcess();
        std::string error;
        // Without its folders the settings cannot be saved and the log falls back to the
        // current directory; say so, the program still runs.
        if (!location.CreateFolders(error))
            std::cerr << program_invocation_short_name << ": " << error << "\n";
        // The paths are copied, so the location object need not outlive this call.
        g_instance = std::make_unique<CSettingsStore>(location.IniPath(), location.BaseFolder());
    }
    // The reference stays valid until DeleteInstance(); after that it refers to a deleted store.
    return *g_instance;
}

void CSettingsStore::DeleteInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    // The next Instance() decides the location anew, from the current directory and environment at
    // that moment.
    g_instance.reset();
}

// Member initializers leave the texts and LogColWidth empty. This Exchange() gives them their
// defaults, such as the paths under baseFolder.
CSettingsStore::CSettingsStore(std::string iniPath, std::string baseFolder)
    : m_ini(std::move(iniPath)), m_baseFolder(std::move(baseFolder)) {
    // The document is still empty, so reading yields every default.
    Exchange(false);
}

const CSettingsStore::ColumnWidths& CSettingsStore::DefaultLogColWidths() {
    // A function-local static is built once, on first use, and the language makes that
    // initialisation thread-safe.
    static const ColumnWidths widths = [] {
        ColumnWidths w{};
        // These are the widths for columns 0 to 13; the loop below gives columns 14 to 45 forty
        // pixels each.
        const int first[] = {30, 32, 38, 82, 74, 80, 58, 80, 52, 50, 50, 50, 20, 38};
        std::size_t i = 0;
        for (const int v : first) {
            w[i++] = v;
        }
        for (; i <= 45; ++i) {
            w[i] = 40;
        }
        return w; // 46 and above stay 0
    }();
    return widths;
}

CIniFile::LoadStatus CSettingsStore::LoadAll() {
    const CIniFile::LoadStatus status = m_ini.Load();
    m_lastError = m_ini.GetLastError();
    // Set even when the load failed, so SaveAll() will not load the file again over values the
    // program has changed since.
    m_documentLoaded = true;
    // Reads every value anew, so changes made to the members before this call are lost.
    Exchange(false);
    return status;
}

bool CSettingsStore::SaveAll() {
    if (!m_documentLoaded) {
        // Keep whatever else the file holds, even when the values were never loaded.
        m_ini.Load();
        m_documentLoaded = true;
    }
    m_lastError.clear();
    // The save is attempted even when a value failed. A save failure's message then replaces the
    // value failure's message.
    bool ok = Exchange(true);
    if (!ok) {
        m_lastError = m_ini.GetLastError();
    }
    if (!m_ini.Save()) {
        m_lastError = m_ini.GetLastError();
        ok = false;
    }
    return ok;
}

bool CSettingsStore::Exchange(bool save) {
    bool ok = true;
    auto number = [&](const char* section, const char* key, int& value, int def) {
        if (save) {
            // The write comes before "&& ok" so it still runs after an earlier failure. Writing
            // "ok && Write" would skip every later key.
            ok = WriteInt(section, key, value) && ok;
        } else {
            value = ReadInt(section, key, def);
        }
    };
    auto text = [&](const char* section, const char* key, std::string& value,
                    const std::string& def) {
        if (save) {
            ok = WriteText(section, key, value) && ok;
        } else {
            value = ReadText(section, key, def);
        }
    };
    // The default for both file paths is <base>/Log, the folder CreateFolders() makes in User
    // mode.
    const std::string logFolder = JoinPath(m_baseFolder, "Log");

    const char* view = SECTION_VIEW;
    number(view, "m_bFileExcel", m_bFileExcel, 1);
    number(view, "m_bFileAddSerialProtocolToLogFile", m_bFileAddSerialProtocolToLogFile, 0);
    number(view, "m_bShowTRT", m_bShowTRT, 1);
    number(view, "m_bShowTCT", m_bShowTCT, 1);
    number(view, "m_bShowRCT", m_bShowRCT, 1);
    number(view, "m_bShowErrorMessages", m_bShowErrorMessages, 0);
    number(view, "m_bAutoscrollLog", m_bAutoscrollLog, 1);
    number(view, "m_bAutoscrollStat", m_bAutoscrollStat, 0);
    text(view, "m_sLogFilePath", m_sLogFilePath, logFolder);
    text(view, "m_sStatFilePath", m_sStatFilePath, logFolder);
    text(view, "m_sFilterFilePath", m_sFilterFilePath, m_baseFolder);
    text(view, "m_sLogValueSeparator", m_sLogValueSeparator, ";");
    text(view, "m_sCmdFilePath", m_sCmdFilePath, "CmdInterpret.ini");
    text(view, "m_sLastCSLScript", m_sLastCSLScript, m_baseFolder);
    number(view, "m_iMaxLogLineListCtrl", m_iMaxLogLineListCtrl, 300);
    number(view, "m_iMaxStatLineListCtrl", m_iMaxStatLineListCtrl, 500);
    number(view, "m_iUsedSerialBaudRateIndex", m_iUsedSerialBaudRateIndex, 6);
    number(view, "m_bAutoloadPlugins", m_bAutoloadPlugins, 1);
    if (save) {
        const auto block = PackWidths(m_LogColWidth);
        ok = WriteBlock(view, "LogColWidth", block.data(), block.size()) && ok;
    } else {
        std::array<unsigned char, BLOCK_SIZE> block{};
        // A block that ReadBlock does not fill gives the default widths for all 255 columns at
        // once.
        m_LogColWidth = ReadBlock(view, "LogColWidth", block.data(), block.size())
                            ? UnpackWidths(block)
                            : DefaultLogColWidths();
    }

    const char* modul = SECTION_MODUL;
    text(modul, "m_sComPortNum", m_sComPortNum, "/dev/ttyS0");
    text(modul, "m_sReceiverType", m_sReceiverType, "Transceiver/Receiver");
    text(modul, "m_sDevice", m_sDevice, "Serial");
    number(modul, "m_iMaxRawTelBufSize", m_iMaxRawTelBufSize, 10000);
    number(modul, "m_bAutoReconnect", m_bAutoReconnect, 1);

    const char* tv = SECTION_VIOLATION;
    number(tv, "m_bTViolationFromTitle", m_bTViolationFromTitle, 1);
    text(tv, "m_sTViolationWindowTitle", m_sTViolationWindowTitle, "KBX62_SW  V.1.0.0.1 ");
    text(tv, "m_sTViolationWindowButton", m_sTViolationWindowButton, "&Stop");
    number(tv, "m_iTViolationHandler", m_iTViolationHandler, 0);
    number(tv, "m_bTViolationAddLog", m_bTViolationAddLog, 0);
    number(tv, "m_bTViolationTriggerDTR", m_bTViolationTriggerDTR, 0);
    number(tv, "m_bTViolationSendClickMessage", m_bTViolationSendClickMessage, 0);
    number(tv, "m_bTViolationBeep", m_bTViolationBeep, 0);

    if (save) {
        ok = WriteWidths(SECTION_LOG_COLUMN_WIDTHS, m_LogColumnWidths) && ok;
        ok = WriteWidths(SECTION_STAT_COLUMN_WIDTHS, m_StatColumnWidths) && ok;
    } else {
        m_LogColumnWidths = ReadWidths(SECTION_LOG_COLUMN_WIDTHS);
        m_StatColumnWidths = ReadWidths(SECTION_STAT_COLUMN_WIDTHS);
    }

    if (save) {
        ok = WriteList(SECTION_TCT_FREE, m_TCTFree) && ok;
    } else {
        m_TCTFree = ReadList(SECTION_TCT_FREE);
        // An empty list, including one the user emptied, comes back with the single default entry.
        if (m_TCTFree.empty()) {
            m_TCTFree.emplace_back(DEFAULT_TCT_FREE_ENTRY);
        }
    }
    return ok;
}

int CSettingsStore::ReadInt(std::string_view section, std::string_view key, int def) const {
    return m_ini.GetPrivateProfileInt(section, key, def);
}

bool CSettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
    return m_ini.WritePrivateProfileString(section, key, std::to_string(value));
}

std::string CSettingsStore::ReadText(std::string_view section, std::string_view key,
                                     std::string_view def) const {
    return m_ini.GetPrivateProfileString(section, key, def, TEXT_BUFFER_SIZE);
}

bool CSettingsStore::WriteText(std::string_view section, std::string_view key,
                               std::string_view text) {
    return m_ini.WritePrivateProfileString(section, key, text);
}

bool CSettingsStore::ReadBlock(std::string_view section, std::string_view key, void* data,
                               std::size_t size) const {
    return m_ini.GetPrivateProfileStruct(section, key, data, size);
}

bool CSettingsStore::WriteBlock(std::string_view section, std::string_view key, const void* data,
                                std::size_t size) {
    return m_ini.WritePrivateProfileStruct(section, key, data, size);
}

CStringArray CSettingsStore::ReadList(std::string_view section) const {
    CStringArray list;
    for (std::size_t i = 0;; ++i) {
        // Key names are the decimal indexes. The first empty or missing value ends the list, so
        // entries after a gap are never read.
        std::string entry = ReadText(section, std::to_string(i), "");
        if (entry.empty()) {
            break;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

bool CSettingsStore::WriteList(std::string_view section, const CStringArray& list) {
    bool ok = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ok = WriteText(section, std::to_string(i), list[i]) && ok;
    }
    // Starting at n, deletes key i while any copy remains and stops at the first index with no
    // key. A list of 2 saved over an old list of 4 removes keys 2 and 3 and stops at 4.
    for (std::size_t i = list.size();; ++i) {
        bool removed = false;
        while (m_ini.DeleteKey(section, std::to_string(i))) {
            removed = true;
        }
        if (!removed) {
            break;
        }
    }
    return ok;
}

monitor::CColumnWidthTable CSettingsStore::ReadWidths(std::string_view section) const {
    monitor::CColumnWidthTable widths;
    for (const std::string& key : m_ini.GetKeyNames(section)) {
        const std::string text = ReadText(section, key, "");
        // Digits only: a width cut from "12px" or "-5" would be a width nobody set.
        if (text.empty() || text.size() > 9 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            continue;
        widths.Set(key, std::stoi(text));
    }
    return widths;
}

bool CSettingsStore::WriteWidths(std::string_view section,
                                 const monitor::CColumnWidthTable& widths) {
    bool ok = true;
    // Stale keys are removed first. The table's keys are then written, overwriting the ones that
    // were kept.
    for (const std::string& key : m_ini.GetKeyNames(section)) {
        if (!widths.Find(key)) {
            // Repeats until DeleteKey reports nothing removed, which clears every copy of a
            // repeated key.
            while (m_ini.DeleteKey(section, key)) {
            }
        }
    }
    for (const auto& [key, width] : widths.All()) {
        ok = WriteInt(section, key, width) && ok;
    }
    return ok;
}
