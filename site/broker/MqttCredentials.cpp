/*
 * Reads the broker's user name and password from a file or from the environment. FromFile checks
 * the opened file's type and permissions on its descriptor and then reads it; TakeLine splits off
 * the first two lines. Resolve chooses the source: the given path, then a path named in the
 * environment, then the environment's own variables.
 */
#include "site/broker/MqttCredentials.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {
namespace {

// Cuts the first line off `text` and returns it without its newline or a trailing carriage return;
// with no newline the whole rest is taken and `text` left empty. Example: "u\r\np" gives "u" and
// leaves "p"; a second call gives "p" and leaves "".
std::string TakeLine(std::string& text) {
    const size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

std::optional<Credentials> CMqttCredentials::FromFile(const std::string& path, std::string* error) {
    // The checks run on the opened file, so that the file cannot be swapped between them.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // O_NOFOLLOW makes a path ending in a symbolic link fail here; O_NONBLOCK keeps open from
    // blocking on a FIFO, which the regular-file check then refuses.
    if (fd < 0) {
        *error = "cannot open the credentials file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = "the credentials file " + path + " is not a regular file";
        return std::nullopt;
    }
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        ::close(fd);
        *error = "the credentials file " + path +
                 " may be read by other users; allow only its owner (chmod 600 " + path + ")";
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = "cannot read the credentials file " + path + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        // Reading stops at end of file or once more than 65536 bytes are held, so at most one more
        // 4096-byte block is added past that.
        if (got == 0 || text.size() > 65536)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    Credentials credentials;
    credentials.username = TakeLine(text);
    credentials.password = TakeLine(text);
    if (credentials.username.empty()) {
        *error = "the credentials file " + path + " holds no user name on its first line";
        return std::nullopt;
    }
    return credentials;
}

std::optional<Credentials> CMqttCredentials::FromEnvironment() {
    const char* user = std::getenv("CORVANE_MQTT_USERNAME");
    if (!user || !*user)
        return std::nullopt;
    const char* password = std::getenv("CORVANE_MQTT_PASSWORD");
    return Credentials{user, password ? password : ""};
}

// True when no file is named (the credentials then come from the environment or stay empty) or
// when the named file was read; a set but empty variable counts as unset.
bool CMqttCredentials::Resolve(const std::string& path, std::optional<Credentials>* credentials,
                               std::string* error) {
    std::string file = path;
    if (file.empty())
        if (const char* named = std::getenv("CORVANE_MQTT_CREDENTIALS"); named && *named)
            file = named;
    *credentials = file.empty() ? FromEnvironment() : FromFile(file, error);
    return file.empty() || credentials->has_value();
}

} // namespace site
