#pragma once

#include "monitor/SettingsStore.h"

#include "linkwell/Types.h"

#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// The telegram log file: one file per program run, written either as a fixed-width text
// table or, when the setting m_bFileExcel is on, as a separator-delimited file for
// spreadsheet programs. Callers always hand over text-table lines (cells separated by '|'
// and padded with blanks); in CSV mode Write() turns every '|' into the separator
// m_sLogValueSeparator and drops every blank.
//
// The folder is the setting m_sLogFilePath (see CheckFolder); the file name is made once
// from the base name and the local time of the first Open(true, ...). The file is created
// anew, never taken over: when a file of that name exists already (another run started
// in the same second), "_2", "_3", ... is added before the extension.
//
// The process-wide writer is created by the first Instance() call (on the process-wide
// settings store) and deleted by its owner through DeleteInstance(); tests construct their
// own on a store of their choice. Every member function may be called from any thread; a
// lock makes each call atomic with respect to the others. The settings store must outlive
// the writer.
class CLogFile {
public:
    // Results of Open() and Write().
    static constexpr int LOG_OK = 0;
    static constexpr int LOG_WRITE_ERROR = -1;
    static constexpr int LOG_EXCEL_OVERFLOW = -2; // CSV line limit passed (marker written)

    // In CSV mode the marker precedes the first line past this count.
    static constexpr int EXCEL_LINE_LIMIT = 0xFFF0;
    static constexpr const char* EXCEL_OVERFLOW_MARKER =
        "************************EXCEL OVERFLOW***********************\n";

    static CLogFile& Instance();
    static void DeleteInstance();

    explicit CLogFile(CSettingsStore& settings);
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;
    ~CLogFile();

    // Closes the stream if open and clears its state. newFile: resets the line count; when
    // this run has no file yet, makes the name (see above) and creates the file, which must
    // not exist; then opens it for appending. Otherwise reopens the current file, emptied
    // first when `truncate` is set, and resets the line count. LOG_OK, or LOG_WRITE_ERROR
    // when the file cannot be created or opened (or this run has created none yet);
    // errno then holds the system's reason.
    int Open(bool newFile, bool truncate);
    // Closes the stream, deletes the file this run created and forgets its name, so that
    // the next Open(true, ...) makes a new one: for a file that got nothing but its header
    // because receiving never started. Without a file it only closes the stream.
    void Discard();
    // False when the file this run created is no longer where it was made: deleted,
    // renamed, or its folder removed (what is written then reaches no file anyone can
    // read). True without a file.
    bool IsInPlace() const;
    // Writes `text` (opening the current file for appending when it is not open) and
    // flushes it. LOG_OK; LOG_WRITE_ERROR when the file cannot be opened or written;
    // LOG_EXCEL_OVERFLOW in CSV mode once the line limit has been passed in this run.
    int Write(std::string_view text);
    // As Write, but the text may stay in the stream's buffer until Flush (or a later Write)
    // sends it to the file: for callers that write many lines in a row. A failure may
    // therefore only show in the result of Flush. Lines keep their order with those of
    // Write.
    int Append(std::string_view text);
    // Sends buffered text to the file. LOG_OK, LOG_WRITE_ERROR when the stream is not open
    // or failed, LOG_EXCEL_OVERFLOW as for Write.
    int Flush();
    bool IsOpen() const;
    // Closes the stream and resets the line count; the file name stays.
    void Close();

    // File name without folder; empty until the first file is made.
    std::string GetFileName() const;
    // The log folder (the setting m_sLogFilePath).
    std::string GetFolder() const;
    // Folder and file name, as used to open the file.
    std::string GetFullPath() const;
    bool HasFile() const;
    void SetBaseName(std::string baseName);
    // Validates m_sLogFilePath: when it is empty or no existing folder, the current
    // directory is stored instead; a trailing '/' is added when missing.
    void CheckFolder();

    int GetLineCount() const;
    bool IsOverflowMarked() const;

    // Source of the local time used for new file names (tests fix it).
    void SetClock(std::function<SYSTEMTIME()> clock);

    // "<base up to its first '.'> YYYY.MM.DD-hh.mm.ss" plus ".csv" or ".txt".
    static std::string MakeFileName(std::string_view baseName, const SYSTEMTIME& t, bool csv);
    // Every '|' becomes `separator`, then every blank is removed.
    static std::string ToCsv(std::string_view text, std::string_view separator);
    // ToCsv into `out` (emptied first, its room reused).
    static void AppendCsv(std::string_view text, std::string_view separator, std::string& out);
    static SYSTEMTIME LocalTimeNow();

private:
    int OpenLocked(bool newFile, bool truncate);
    // Creates the file under m_fileName or, when that name is taken, with a suffix, and
    // keeps the name used. False (errno set) when no file could be created.
    bool CreateLocked();
    void RememberIdentityLocked();
    int WriteLocked(std::string_view text, bool flush);
    int ResultLocked();
    std::string FullPathLocked() const;

    CSettingsStore& m_settings;
    mutable std::mutex m_lock;
    std::ofstream m_stream;
    std::string m_fileName;
    std::string m_baseName = "CorvaneLog";
    bool m_created = false; // this run made the file m_fileName
    // Device and inode of the file when it was last opened, for IsInPlace.
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    int m_lineCount = 0;
    bool m_bOverflowMarked = false;
    std::function<SYSTEMTIME()> m_clock;
    std::string m_csvLine; // conversion room reused by every CSV write
};
