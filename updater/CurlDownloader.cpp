#include "updater/CurlDownloader.h"

#include "updater/ProgramFolder.h"
#include "updater/UpdateMessages.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// The temporary file of one download: removed unless Commit() renamed it over the target.
class CTempDownloadFile {
public:
    explicit CTempDownloadFile(const std::string& target) : m_target(target) {}
    CTempDownloadFile(const CTempDownloadFile&) = delete;
    CTempDownloadFile& operator=(const CTempDownloadFile&) = delete;
    ~CTempDownloadFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }

    // Creates a file of a new name beside the target (never an existing one).
    bool Create(std::string& error) {
        const std::string folder = CProgramFolder::FolderOf(m_target);
        const std::string base = m_target.substr(m_target.rfind('/') + 1);
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = (folder.empty() ? std::string() : folder + "/") + "." +
                                          base + "." + std::to_string(::getpid()) + "." +
                                          std::to_string(random()) + ".part";
            const int fd = ::open(candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                m_fd = fd;
                m_path = candidate;
                return true;
            }
            if (errno != EEXIST) {
                error = "cannot create " + candidate + ": " + std::strerror(errno);
                return false;
            }
        }
        error = "cannot create a temporary file beside " + m_target;
        return false;
    }

    bool Write(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Flushes, closes and renames the file over the target.
    bool Commit(std::string& error) {
        if (::fsync(m_fd) != 0) {
            error = std::string("cannot flush the download: ") + std::strerror(errno);
            return false;
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            error = std::string("cannot close the download: ") + std::strerror(errno);
            return false;
        }
        if (::rename(m_path.c_str(), m_target.c_str()) != 0) {
            error = "cannot replace " + m_target + ": " + std::strerror(errno);
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
};

// What the body callback saw: it stops the transfer when the body grows past the limit or
// cannot be written, and says which of the two it was.
struct SBodySink {
    CTempDownloadFile* file = nullptr;
    std::size_t maxBytes = 0;
    std::size_t received = 0;
    bool tooLarge = false;
    int writeErrno = 0;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<SBodySink*>(user);
    const std::size_t bytes = size * count;
    // A short count makes libcurl end the transfer with a write error.
    if (bytes > sink->maxBytes - sink->received) {
        sink->tooLarge = true;
        return 0;
    }
    if (!sink->file->Write(data, bytes)) {
        sink->writeErrno = errno;
        return 0;
    }
    sink->received += bytes;
    return bytes;
}

// True for an address that names one of the fetched schemes (in any letter case).
bool IsWebAddress(const std::string& url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "http" || scheme == "https";
}

const char* const kCheckBaseUrl = "Check the BaseURL in Renewer.ini.";

// The reason of a failed transfer, for the user.
std::string TransferError(const std::string& url, CURL* handle, CURLcode result,
                          const SBodySink& sink, const char* curlError, std::size_t maxBytes) {
    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return url + ": the file is larger than " + std::to_string(maxBytes) +
               " bytes, more than a description may hold, and was not saved. " + kCheckBaseUrl;
    }
    if (sink.writeErrno != 0) {
        return url + ": the download cannot be saved: " + std::strerror(sink.writeErrno) +
               ". Make room on the disk and check again.";
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL) {
        if (!IsWebAddress(url)) {
            return url + ": only http:// and https:// addresses are downloaded. "
                         "Set a web address as BaseURL in Renewer.ini.";
        }
        // A web address itself is fetched: the refused scheme came with a redirect.
        char* target = nullptr;
        curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &target);
        return url + ": the server redirects to " +
               (target != nullptr ? target : "another address") +
               ", which is not an http:// or https:// address and is not followed. "
               "Ask the update site's operator, or set another BaseURL in Renewer.ini.";
    }
    return url + ": " + (curlError[0] != '\0' ? curlError : curl_easy_strerror(result)) +
           ". Check the network connection and the BaseURL in Renewer.ini.";
}

} // namespace

CCurlDownloader::CCurlDownloader(std::chrono::milliseconds connectTimeout,
                                 std::chrono::milliseconds totalTimeout, std::size_t maxBytes)
    : m_connectTimeout(connectTimeout), m_totalTimeout(totalTimeout), m_maxBytes(maxBytes) {
    // libcurl counts these calls, so several objects may live at once.
    m_globalReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

CCurlDownloader::~CCurlDownloader() {
    if (m_globalReady) {
        curl_global_cleanup();
    }
}

bool CCurlDownloader::Download(const std::string& url, const std::string& path,
                               std::string& error) {
    if (!m_globalReady) {
        error = "the download library could not be initialised";
        return false;
    }
    const std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
    if (!curl) {
        error = "the download library could not be initialised";
        return false;
    }
    CTempDownloadFile file(path);
    if (!file.Create(error)) {
        return false;
    }

    char curlError[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    // Without the scheme restriction libcurl would read file:// addresses (a named pipe
    // too) and talk to ftp, dict, telnet or gopher services; a libcurl that cannot
    // restrict them must not download at all.
    if (curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS) != CURLE_OK ||
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS) != CURLE_OK) {
        error = "the download library cannot be limited to http:// and https:// addresses "
                "(libcurl 7.85 or later is needed). Install a newer libcurl.";
        return false;
    }
    SBodySink sink;
    sink.file = &file;
    sink.maxBytes = m_maxBytes;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // Refuses a body that announces a larger length before any of it is written.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maxBytes));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(m_connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_totalTimeout.count()));
    // No signals: the timeouts must not rely on SIGALRM.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    const std::string agent =
        std::string(CUpdateMessages::TOOL_NAME) + "/" + CUpdateMessages::TOOL_VERSION;
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());

    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        error = url + ": the server answered with HTTP status " + std::to_string(status) + ". " +
                kCheckBaseUrl;
        return false;
    }
    if (result != CURLE_OK) {
        error = TransferError(url, handle, result, sink, curlError, m_maxBytes);
        return false;
    }
    return file.Commit(error);
}

} // namespace updater
