#pragma once

#include "updater/Downloader.h"
#include "updater/UpdateDescription.h"

#include <chrono>
#include <cstddef>

namespace updater {

// Downloads with libcurl. Only http:// and https:// addresses are fetched, and only
// redirects to such addresses are followed (up to MAX_REDIRECTS): a local file, a named
// pipe or another network service is never read. A body larger than `maxBytes` is stopped
// as soon as it grows past the limit (or refused at once when its announced length is
// larger). An HTTP status of 400 or more, a body cut short, a timeout or any transfer error
// is a failure too. The body is written to a new temporary file in the target's folder,
// flushed to the disk and renamed over the target only when it is complete; a failed
// download removes the temporary file and leaves the target untouched.
//
// Error texts say what failed and what the user can do about it, in one or two sentences.
//
// Holds libcurl's process-wide initialisation while it lives. One object per thread.
class CCurlDownloader : public IDownloader {
public:
    static constexpr long MAX_REDIRECTS = 5;
    static constexpr std::chrono::seconds DEFAULT_CONNECT_TIMEOUT{15};
    static constexpr std::chrono::seconds DEFAULT_TOTAL_TIMEOUT{60};
    // The largest body kept by default (bytes): the largest description that can be loaded.
    static constexpr std::size_t DEFAULT_MAX_BYTES = CUpdateDescription::MAX_FILE_SIZE;
    // The schemes fetched, for the address and for every redirect (libcurl's list form).
    static constexpr const char* ALLOWED_PROTOCOLS = "http,https";

    // `connectTimeout` bounds reaching the server, `totalTimeout` the whole transfer;
    // `maxBytes` the size of the body.
    explicit CCurlDownloader(std::chrono::milliseconds connectTimeout = DEFAULT_CONNECT_TIMEOUT,
                             std::chrono::milliseconds totalTimeout = DEFAULT_TOTAL_TIMEOUT,
                             std::size_t maxBytes = DEFAULT_MAX_BYTES);
    CCurlDownloader(const CCurlDownloader&) = delete;
    CCurlDownloader& operator=(const CCurlDownloader&) = delete;
    ~CCurlDownloader() override;

    bool Download(const std::string& url, const std::string& path, std::string& error) override;

private:
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_totalTimeout;
    std::size_t m_maxBytes;
    bool m_globalReady = false;
};

} // namespace updater
