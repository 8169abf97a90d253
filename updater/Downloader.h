#pragma once

#include <string>

namespace updater {

// Fetches one address into a local file.
class IDownloader {
public:
    virtual ~IDownloader() = default;
    // Downloads `url` into the file `path`, replacing it only once the whole body has
    // arrived: on failure the file at `path` is as it was before (or still missing).
    // Returns false on failure with a short reason in `error`. Blocks until done.
    virtual bool Download(const std::string& url, const std::string& path, std::string& error) = 0;
};

} // namespace updater
