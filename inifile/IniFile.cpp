/*
 * Keeps an INI file in memory as an ordered list of parsed lines, each holding its raw text, so
 * Save writes untouched lines, comments and blank lines back as they were. Load reads a regular
 * file up to a size cap, and FromText splits it into lines that ParseLine sorts into section
 * headers, bad headers, entries and the rest. Lookups scan the list from the top, compare names
 * without regard to ASCII case and take the first match. Writes check names and values, quote
 * values where reading back would alter them, and replace or insert one entry line; Save then
 * replaces the file through a temporary file and a rename.
 */
#include "inifile/IniFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only space and tab count as blanks; any other whitespace stays part of names and values.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Returns a view into the same storage, so the result must not outlive the string it came from.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// ASCII only and independent of the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Used for section and key names, so "Port" and "PORT" name the same key.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Returns -1 for anything but a hex digit of either case; callers check for it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string ErrnoText(const std::string& what, const std::string& path, int err) {
    return what + " '" + path + "': " + std::strerror(err);
}

// Writes all of `text`, retrying after interruptions and short writes.
bool WriteAll(int fd, const std::string& text) {
    // errno is left from the failing write, and Save reads it right after a false return.
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Lines and the error text are cleared first, so a failed load leaves an empty file in memory.
CIniFile::LoadStatus CIniFile::Load() {
    m_lines.clear();
    m_lastError.clear();
    // Non-blocking, so that a named pipe in place of the file cannot stall the start.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        m_lastError = ErrnoText("cannot open", m_path, err);
        // A missing file is reported apart from other errors so callers can treat it as empty.
        return err == ENOENT ? LoadStatus::NotFound : LoadStatus::Error;
    }
    struct stat st {};
    // fstat on the open descriptor checks the very file opened; directories, pipes and devices are
    // refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_lastError = "not a regular file: '" + m_path + "'";
        return LoadStatus::Error;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            m_lastError = ErrnoText("cannot read", m_path, err);
            return LoadStatus::Error;
        }
        if (n == 0) {
            break;
        }
        // Checked before appending, so a file of exactly MAX_FILE_SIZE bytes loads and one byte
        // more fails.
        if (text.size() + static_cast<std::size_t>(n) > MAX_FILE_SIZE) {
            ::close(fd);
            m_lastError = "file too large: '" + m_path + "'";
            return LoadStatus::Error;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    FromText(text);
    return LoadStatus::Ok;
}

bool CIniFile::Save() {
    namespace fs = std::filesystem;
    // Shared by all instances and threads, so two saves within one process never try the same
    // temporary name.
    static std::atomic<unsigned> counter{0};

    m_lastError.clear();
    if (m_path.empty()) {
        m_lastError = "no file name given";
        return false;
    }
    const fs::path target(m_path);
    fs::path folder = target.parent_path();
    // A bare file name means the current directory, used both for the temporary file and for the
    // final directory sync.
    if (folder.empty()) {
        folder = ".";
    }
    const std::string base = target.filename().string();

    std::string temp;
    int fd = -1;
    // The temporary file sits in the target's folder so the rename stays on one file system;
    // O_EXCL skips names already taken, while any other open error stops the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / ("." + base + ".tmp" + std::to_string(::getpid()) + "." +
                          std::to_string(counter.fetch_add(1))))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        const int err = errno;
        m_lastError = ErrnoText("cannot create a temporary file in", folder.string(), err);
        return false;
    }

    // Closes the descriptor if it is still open and removes the temporary file, so the target
    // stays as it was.
    auto fail = [&](const std::string& what, const std::string& path, int err) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        m_lastError = ErrnoText(what, path, err);
        return false;
    };

    struct stat st {};
    // Copies the permission bits of an existing target so the replacement keeps them.
    if (::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Best effort: a file we may not chmod still gets written with default bits.
        (void)::fchmod(fd, st.st_mode & 07777);
    }
    if (!WriteAll(fd, ToText())) {
        const int err = errno;
        return fail("cannot write", temp, err);
    }
    // Flushed before the rename, so the name never points at a file whose data is still unwritten.
    if (::fsync(fd) != 0) {
        const int err = errno;
        return fail("cannot flush", temp, err);
    }
    const int closed = ::close(fd);
    // Cleared before the check, so the failure path does not close the descriptor a second time.
    fd = -1;
    if (closed != 0) {
        const int err = errno;
        return fail("cannot close", temp, err);
    }
    // rename replaces the target in one step: readers see either the old file or the new one.
    if (::rename(temp.c_str(), m_path.c_str()) != 0) {
        const int err = errno;
        return fail("cannot replace", m_path, err);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Every line, the last included, ends in a newline; carriage returns stripped on load are not
// restored.
std::string CIniFile::ToText() const {
    std::string text;
    for (const Line& line : m_lines) {
        text += line.raw;
        text += '\n';
    }
    return text;
}

// Splits on newlines; a trailing newline adds no empty line, so "a\n\nb" gives "a", "", "b" and
// "a\n" gives only "a".
void CIniFile::FromText(std::string_view text) {
    m_lines.clear();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        m_lines.push_back(ParseLine(std::string(raw)));
    }
}

// Sections and entries are recognized on the trimmed text; lines starting with ';', blank lines
// and lines without '=' keep the default kind.
CIniFile::Line CIniFile::ParseLine(std::string raw) {
    Line line;
    const std::string_view t = Trim(raw);
    if (t.empty() || t.front() == ';') {
        // comment or blank line
    } else if (t.front() == '[') {
        // Anything after the first ']' is ignored: "[ Net ] x" names section "Net".
        const std::size_t close = t.find(']');
        if (close == std::string_view::npos) {
            line.kind = Line::Kind::BadSection;
        } else {
            line.kind = Line::Kind::Section;
            line.name = std::string(Trim(t.substr(1, close - 1)));
        }
    } else if (const std::size_t eq = t.find('='); eq != std::string_view::npos) {
        const std::string_view key = Trim(t.substr(0, eq));
        std::string_view value = Trim(t.substr(eq + 1));
        if (!key.empty()) {
            // Only one outer pair of matching quotes is removed: "'x'" reads as x, while "'x"
            // followed by a double quote stays as written.
            if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            line.kind = Line::Kind::Entry;
            line.name = std::string(key);
            line.value = std::string(value);
        }
    }
    // Moved last because t, key and value are views into raw.
    line.raw = std::move(raw);
    return line;
}

// CR, LF and NUL would break the line apart; the explicit length 3 keeps the NUL in the set.
bool CIniFile::ValidValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Surrounding blanks would be trimmed away on reading and ']' would end the header early.
bool CIniFile::ValidSectionName(std::string_view name) {
    return !name.empty() && Trim(name).size() == name.size() &&
           name.find(']') == std::string_view::npos && ValidValue(name);
}

// A leading '[' or ';' would read back as a header or comment, and '=' would split the key.
bool CIniFile::ValidKeyName(std::string_view name) {
    return !name.empty() && Trim(name).size() == name.size() && name.front() != '[' &&
           name.front() != ';' && name.find('=') == std::string_view::npos && ValidValue(name);
}

// Quotes only when trimming or quote removal would change the value on reading back: " a" is
// written as " a" inside double quotes, and 'x' in single quotes gets an outer pair of double
// quotes; an empty value is never quoted.
std::string CIniFile::QuoteIfNeeded(std::string_view value) {
    const bool needed =
        !value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) ||
         (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    if (!needed)
        return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

// npos means no such section; only the first of duplicate headers is ever found.
std::size_t CIniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && EqualNoCase(m_lines[i].name, section)) {
            return i;
        }
    }
    return std::string::npos;
}

// A bad header also ends the section, so entries after it are reachable under no section name.
std::size_t CIniFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section &&
           m_lines[i].kind != Line::Kind::BadSection) {
        ++i;
    }
    return i;
}

// Entries before the first header and in later duplicate sections are never found; among duplicate
// keys the first wins.
std::size_t CIniFile::FindKey(std::string_view section, std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        return std::string::npos;
    }
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Entry && EqualNoCase(m_lines[i].name, key)) {
            return i;
        }
    }
    return std::string::npos;
}

// The pointer goes into m_lines and is invalid after any change to the lines.
const std::string* CIniFile::FindValue(std::string_view section, std::string_view key) const {
    const std::size_t i = FindKey(section, key);
    return i == std::string::npos ? nullptr : &m_lines[i].value;
}

// Reads an optional sign and then digits up to the first non-digit: "12abc" gives 12, while "",
// "x" or "-" give def; "-5" becomes 0 - 5 = 4294967291, which reads back as -5.
int CIniFile::GetPrivateProfileInt(std::string_view section, std::string_view key, int def) const {
    const std::string* value = FindValue(section, key);
    if (value == nullptr) {
        return def;
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) {
        negative = (*value)[i] == '-';
        ++i;
    }
    if (i >= value->size() || !IsDigit((*value)[i])) {
        return def;
    }
    // Wraps like a 32-bit register instead of overflowing.
    std::uint32_t acc = 0;
    for (; i < value->size() && IsDigit((*value)[i]); ++i) {
        acc = static_cast<std::uint32_t>(acc * 10u + static_cast<std::uint32_t>((*value)[i] - '0'));
    }
    if (negative) {
        acc = static_cast<std::uint32_t>(0u - acc);
    }
    return static_cast<int>(acc);
}

// bufferSize counts a terminator, so at most bufferSize - 1 characters come back: size 4 turns
// "hello" into "hel"; the default is cut the same way.
std::string CIniFile::GetPrivateProfileString(std::string_view section, std::string_view key,
                                              std::string_view def, std::size_t bufferSize) const {
    if (bufferSize == 0) {
        return {};
    }
    const std::string* value = FindValue(section, key);
    const std::string_view text = value != nullptr ? std::string_view(*value) : def;
    return std::string(text.substr(0, bufferSize - 1));
}

// On failure data is left untouched, since DecodeStruct copies only after every check passes.
bool CIniFile::GetPrivateProfileStruct(std::string_view section, std::string_view key, void* data,
                                       std::size_t size) const {
    const std::string* value = FindValue(section, key);
    return value != nullptr && DecodeStruct(*value, data, size);
}

bool CIniFile::WritePrivateProfileString(std::string_view section, std::string_view key,
                                         std::string_view value) {
    // Nothing changes on refusal; m_lastError is set here but not cleared on success.
    if (!ValidSectionName(section) || !ValidKeyName(key) || !ValidValue(value)) {
        m_lastError =
            "invalid name or value for '" + std::string(section) + "' / '" + std::string(key) + "'";
        return false;
    }
    const std::string encoded = QuoteIfNeeded(value);
    // The old line is rewritten as name=value, so its spacing is lost.
    if (const std::size_t i = FindKey(section, key); i != std::string::npos) {
        // Keep the key as the file spells it.
        m_lines[i] = ParseLine(m_lines[i].name + "=" + encoded);
        return true;
    }
    Line entry = ParseLine(std::string(key) + "=" + encoded);
    const std::size_t header = FindSection(section);
    // A missing section is appended at the end, after a blank separator line unless the file
    // already ends in one.
    if (header == std::string::npos) {
        if (!m_lines.empty() && !Trim(m_lines.back().raw).empty()) {
            m_lines.push_back(ParseLine(""));
        }
        m_lines.push_back(ParseLine("[" + std::string(section) + "]"));
        m_lines.push_back(std::move(entry));
        return true;
    }
    std::size_t pos = SectionEnd(header);
    // Steps back over the section's trailing blank lines: for [A], x=1, blank, [B] the entry goes
    // in at index 2, keeping the blank before [B].
    while (pos > header + 1 && Trim(m_lines[pos - 1].raw).empty()) {
        --pos;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
    return true;
}

bool CIniFile::WritePrivateProfileStruct(std::string_view section, std::string_view key,
                                         const void* data, std::size_t size) {
    // The encoded text holds only hex digits, so only the names can make this fail.
    return WritePrivateProfileString(section, key, EncodeStruct(data, size));
}

bool CIniFile::HasSection(std::string_view section) const {
    return FindSection(section) != std::string::npos;
}

std::vector<std::string> CIniFile::GetKeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        return names;
    }
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        // Comparing with FindKey keeps only the first of keys that differ just in case, in file
        // order.
        if (m_lines[i].kind == Line::Kind::Entry && FindKey(section, m_lines[i].name) == i) {
            names.push_back(m_lines[i].name);
        }
    }
    return names;
}

bool CIniFile::HasKey(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != std::string::npos;
}

// Removes only the first match, so a later duplicate of the key becomes visible; the section
// header stays.
bool CIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const std::size_t i = FindKey(section, key);
    if (i == std::string::npos) {
        return false;
    }
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

// Two uppercase hex digits per byte, then a check byte equal to the byte sum modulo 256: bytes 01
// FF give "01FF00".
std::string CIniFile::EncodeStruct(const void* data, std::size_t size) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(2 * size + 2);
    unsigned sum = 0;
    auto put = [&](unsigned char b) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    };
    for (std::size_t i = 0; i < size; ++i) {
        put(bytes[i]);
        sum += bytes[i];
    }
    put(static_cast<unsigned char>(sum & 0xFF));
    return text;
}

bool CIniFile::DecodeStruct(std::string_view text, void* data, std::size_t size) {
    // The text must hold exactly the bytes plus the check byte; with size 0 only "00" passes.
    if (text.size() != 2 * size + 2) {
        return false;
    }
    std::vector<unsigned char> bytes(size + 1);
    for (std::size_t i = 0; i <= size; ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        sum += bytes[i];
    }
    if ((sum & 0xFF) != bytes[size]) {
        return false;
    }
    // Skipped for size 0, so data may then be null.
    if (size > 0) {
        std::memcpy(data, bytes.data(), size);
    }
    return true;
}
