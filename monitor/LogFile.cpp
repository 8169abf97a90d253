/*
 * Implements the run's log-file writer: a lazily made process-wide instance, exclusive creation of
 * a time-stamped file, and writing in text or CSV form. Public calls take m_lock and hand over to
 * the *Locked helpers, which expect it held. Open(true, ...) names and creates the file, writes
 * reopen it for appending when closed, and Discard forgets it so that a new one can be made. Each
 * open records the file's device and inode for IsInPlace.
 */
#include "monitor/LogFile.h"

#include "linkwell/LocalTime.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards making and deleting g_instance; after DeleteInstance, a reference that Instance returned
// earlier no longer refers to a live writer.
std::mutex g_instanceLock;
std::unique_ptr<CLogFile> g_instance;

// Runs started in the same second get these names at most before creating fails.
constexpr int kMaxNameSuffix = 999;

// `name` with "_<n>" before its extension.
std::string WithSuffix(const std::string& name, int n) {
    // The last dot counts, so "a.b.txt" with n 2 gives "a.b_2.txt", and a name without a dot gets
    // the suffix at its end.
    const std::size_t dot = name.rfind('.');
    const std::size_t at = dot == std::string::npos ? name.size() : dot;
    return name.substr(0, at) + "_" + std::to_string(n) + name.substr(at);
}

} // namespace

CLogFile& CLogFile::Instance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance) {
        g_instance = std::make_unique<CLogFile>(CSettingsStore::Instance());
    }
    return *g_instance;
}

void CLogFile::DeleteInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    g_instance.reset();
}

CLogFile::CLogFile(CSettingsStore& settings) : m_settings(settings), m_clock(&LocalTimeNow) {}

CLogFile::~CLogFile() = default;

SYSTEMTIME CLogFile::LocalTimeNow() { return linkwell::LocalTimeNow(); }

std::string CLogFile::MakeFileName(std::string_view baseName, const SYSTEMTIME& t, bool csv) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %04d.%02d.%02d-%02d.%02d.%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    // Everything from the first '.' of the base name on is dropped, so the base "Log.txt" gives
    // "Log" before the stamp.
    std::string name(baseName.substr(0, baseName.find('.')));
    name += stamp;
    name += csv ? ".csv" : ".txt";
    return name;
}

std::string CLogFile::ToCsv(std::string_view text, std::string_view separator) {
    std::string out;
    AppendCsv(text, separator, out);
    return out;
}

void CLogFile::AppendCsv(std::string_view text, std::string_view separator, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (const char c : text) {
        // Example with separator "; ": "1 | 2 " becomes "1;2".
        if (c == '|') {
            // The separator loses its blanks too, as if it had been put in before they were
            // removed.
            for (const char s : separator) {
                if (s != ' ') {
                    out += s;
                }
            }
        } else if (c != ' ') {
            out += c;
        }
    }
}

std::string CLogFile::FullPathLocked() const {
    const std::string& folder = m_settings.m_sLogFilePath;
    // An empty folder leaves the bare file name, which the system resolves against the current
    // directory.
    if (folder.empty() || folder.back() == '/') {
        return folder + m_fileName;
    }
    return folder + "/" + m_fileName;
}

int CLogFile::Open(bool newFile, bool truncate) {
    std::lock_guard<std::mutex> lock(m_lock);
    return OpenLocked(newFile, truncate);
}

int CLogFile::OpenLocked(bool newFile, bool truncate) {
    if (m_stream.is_open()) {
        m_stream.close();
    }
    m_stream.clear();
    if (newFile) {
        m_lineCount = 0;
        if (!m_created) {
            // A name that already exists is kept, so a retry after a failed creation uses the same
            // time stamp.
            if (m_fileName.empty()) {
                m_fileName = MakeFileName(m_baseName, m_clock(), m_settings.m_bFileExcel != 0);
            }
            if (!CreateLocked()) {
                return LOG_WRITE_ERROR;
            }
        }
        m_stream.open(FullPathLocked(), std::ios::out | std::ios::app);
    } else {
        // A name whose file was never made could be another run's file.
        if (!m_created) {
            return LOG_WRITE_ERROR;
        }
        m_stream.open(FullPathLocked(), truncate ? (std::ios::out | std::ios::trunc)
                                                 : (std::ios::out | std::ios::app));
    }
    if (!m_stream.is_open()) {
        // errno is saved around clear() so that the caller still sees the reason the open failed.
        const int reason = errno;
        m_stream.clear();
        errno = reason;
        return LOG_WRITE_ERROR;
    }
    RememberIdentityLocked();
    // A reopen resets the count only once opening has worked; a new file had its count reset
    // before creation.
    if (!newFile) {
        m_lineCount = 0;
    }
    return LOG_OK;
}

bool CLogFile::CreateLocked() {
    const std::string first = m_fileName;
    // Pass 1 tries the plain name, and passes 2 to kMaxNameSuffix try "_2" up to "_999"; O_EXCL
    // makes open fail with EEXIST on an existing file, which moves the search on to the next
    // suffix.
    for (int n = 1; n <= kMaxNameSuffix; ++n) {
        m_fileName = n == 1 ? first : WithSuffix(first, n);
        const int fd =
            ::open(FullPathLocked().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_created = true;
            return true;
        }
        // Any other error ends the search at once; when all names are taken, errno is EEXIST.
        if (errno != EEXIST) {
            break;
        }
    }
    // The message about the failure names the file the run would have had.
    const int reason = errno;
    m_fileName = first;
    errno = reason;
    return false;
}

void CLogFile::RememberIdentityLocked() {
    struct stat info {};
    if (::stat(FullPathLocked().c_str(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

void CLogFile::Discard() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stream.is_open()) {
        m_stream.close();
    }
    m_stream.clear();
    m_lineCount = 0;
    if (m_created) {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing; the name is forgotten either
        // way.
        std::filesystem::remove(FullPathLocked(), ec);
        m_fileName.clear();
        m_created = false;
    }
}

bool CLogFile::IsInPlace() const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_created) {
        return true;
    }
    struct stat info {};
    // A file of the same name made anew has another inode, so it counts as not in place too.
    return ::stat(FullPathLocked().c_str(), &info) == 0 && info.st_dev == m_device &&
           info.st_ino == m_inode;
}

int CLogFile::Write(std::string_view text) {
    std::lock_guard<std::mutex> lock(m_lock);
    return WriteLocked(text, true);
}

int CLogFile::Append(std::string_view text) {
    std::lock_guard<std::mutex> lock(m_lock);
    return WriteLocked(text, false);
}

int CLogFile::Flush() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_stream.is_open()) {
        return LOG_WRITE_ERROR;
    }
    m_stream.flush();
    return ResultLocked();
}

int CLogFile::ResultLocked() {
    if (!m_stream.good()) {
        return LOG_WRITE_ERROR;
    }
    // The overflow result is given only while the CSV setting is on, though the flag stays set
    // when the setting is switched off.
    return (m_bOverflowMarked && m_settings.m_bFileExcel != 0) ? LOG_EXCEL_OVERFLOW : LOG_OK;
}

int CLogFile::WriteLocked(std::string_view text, bool flush) {
    // Lines are counted by '\n' before the stream is opened, and the sum saturates at INT_MAX: a
    // count of INT_MAX - 1 plus 3 lines stays INT_MAX.
    const auto lines = static_cast<int>(
        std::min<std::ptrdiff_t>(std::count(text.begin(), text.end(), '\n'), INT_MAX));
    m_lineCount = m_lineCount > INT_MAX - lines ? INT_MAX : m_lineCount + lines;

    if (!m_stream.is_open() && OpenLocked(false, false) != LOG_OK) {
        return LOG_WRITE_ERROR;
    }
    const bool csv = m_settings.m_bFileExcel != 0;
    if (csv) {
        // The marker goes before the text whose lines carry the count past 65520: at 65520, a
        // one-line write reaches 65521 and is preceded by it. Close, Open and Discard leave the
        // flag set, so one writer writes the marker at most once.
        if (!m_bOverflowMarked && m_lineCount > EXCEL_LINE_LIMIT) {
            m_bOverflowMarked = true;
            m_stream << EXCEL_OVERFLOW_MARKER;
        }
        AppendCsv(text, m_settings.m_sLogValueSeparator, m_csvLine);
        m_stream.write(m_csvLine.data(), static_cast<std::streamsize>(m_csvLine.size()));
    } else {
        m_stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    if (flush) {
        m_stream.flush();
    }
    return ResultLocked();
}

bool CLogFile::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stream.is_open();
}

void CLogFile::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stream.is_open()) {
        m_stream.close();
    }
    m_stream.clear();
    m_lineCount = 0;
}

std::string CLogFile::GetFileName() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fileName;
}

std::string CLogFile::GetFolder() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings.m_sLogFilePath;
}

std::string CLogFile::GetFullPath() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return FullPathLocked();
}

bool CLogFile::HasFile() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_fileName.empty();
}

void CLogFile::SetBaseName(std::string baseName) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_baseName = std::move(baseName);
}

void CLogFile::CheckFolder() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::string& folder = m_settings.m_sLogFilePath;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        // When the current directory cannot be read either, "." is stored.
        folder = ec ? std::string(".") : cwd.string();
    }
    if (folder.back() != '/') {
        folder += '/';
    }
}

int CLogFile::GetLineCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lineCount;
}

bool CLogFile::IsOverflowMarked() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bOverflowMarked;
}

void CLogFile::SetClock(std::function<SYSTEMTIME()> clock) {
    std::lock_guard<std::mutex> lock(m_lock);
    // An empty function puts back the system clock rather than leaving a clock that cannot be
    // called.
    m_clock = clock ? std::move(clock) : std::function<SYSTEMTIME()>(&LocalTimeNow);
}
