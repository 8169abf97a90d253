/*
 * Turns a local description file into a CUpdateRecord. Load opens the file without blocking and
 * checks with fstat that it is a regular file within MAX_FILE_SIZE. It then reads into a fixed
 * buffer and hands the bytes to FromText. FromText parses the XML and copies the values of five
 * children of the root. Any failure gives nullopt, while a missing child only leaves its field
 * empty.
 */
#include "updater/UpdateDescription.h"

#include "xml/XmlNode.h"
#include "xml/XmlParseOptions.h"
#include "xml/XmlParser.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

// Closes the descriptor on every path.
class CFd {
public:
    // Takes ownership of the descriptor; a negative value from a failed open is never closed, and
    // copying is deleted so it is never closed twice.
    explicit CFd(int fd) : m_fd(fd) {}
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    ~CFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Empty when the root has no child of that name.
std::string ChildValue(const CXmlNode& root, std::string_view name) {
    const CXmlNode* child = root.FindChild(name);
    return child != nullptr ? child->GetValue() : std::string();
}

} // namespace

std::optional<CUpdateRecord> CUpdateDescription::Load(const std::string& path) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    const CFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    // Rejects a negative size before the cast, so it cannot wrap into a huge unsigned value.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > MAX_FILE_SIZE) {
        return std::nullopt;
    }
    // Read one byte more than allowed, so that a file that grew since fstat is caught.
    std::array<char, MAX_FILE_SIZE + 1> buffer{};
    std::size_t used = 0;
    // Ends at end of file or when all MAX_FILE_SIZE + 1 bytes are filled; short reads just
    // continue.
    while (used < buffer.size()) {
        const ssize_t got = ::read(fd.Get(), buffer.data() + used, buffer.size() - used);
        if (got < 0) {
            // An interrupted read is retried, not treated as failure.
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    // Only a completely filled buffer gets here, which means the file holds more than the limit
    // now.
    if (used > MAX_FILE_SIZE) {
        return std::nullopt;
    }
    return FromText(std::string_view(buffer.data(), used));
}

std::optional<CUpdateRecord> CUpdateDescription::FromText(std::string_view text) {
    CXmlNode root;
    CXmlParseOptions options;
    // Uses default parse options; text that does not parse gives nothing.
    if (!ParseXmlText(root, text, options)) {
        return std::nullopt;
    }
    CUpdateRecord record;
    record.name = ChildValue(root, "name");
    record.version = ChildValue(root, "version");
    record.date = ChildValue(root, "date");
    record.url = ChildValue(root, "url");
    record.description = ChildValue(root, "description");
    // Any parsed document gives a record, even one with none of the five children.
    return record;
}

} // namespace updater
