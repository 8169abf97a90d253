#pragma once

#include "updater/Downloader.h"

#include <chrono>

namespace updater {

// Downloads with libcurl. Redirects are followed up to MAX_REDIRECTS; an HTTP status of
// 400 or more, a body cut short, a timeout or any transfer error is a failure. The body is
// written to a new temporary file in the target's folder, flushed to the disk and renamed
// over the target only when it is complete; a failed download removes the temporary file
// and leaves the target untouched.
//
// Holds libcurl's process-wide initialisation while it lives. One object per thread.
class CCurlDownloader : public IDownloader {
public:
    static constexpr long MAX_REDIRECTS = 5;
    static constexpr std::chrono::seconds DEFAULT_CONNECT_TIMEOUT{15};
    static constexpr std::chrono::seconds DEFAULT_TOTAL_TIMEOUT{60};

    // `connectTimeout` bounds reaching the server, `totalTimeout` the whole transfer.
    explicit CCurlDownloader(std::chrono::milliseconds connectTimeout = DEFAULT_CONNECT_TIMEOUT,
                             std::chrono::milliseconds totalTimeout = DEFAULT_TOTAL_TIMEOUT);
    CCurlDownloader(const CCurlDownloader&) = delete;
    CCurlDownloader& operator=(const CCurlDownloader&) = delete;
    ~CCurlDownloader() override;

    bool Download(const std::string& url, const std::string& path, std::string& error) override;

private:
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_totalTimeout;
    bool m_globalReady = false;
};

} // namespace updater
