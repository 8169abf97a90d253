#pragma once
// The user name and password for the broker. They come from a file that only its owner may
// read (first line the user name, second line the password) or from the environment
// (CORVANE_MQTT_USERNAME, CORVANE_MQTT_PASSWORD); never from the command line, and no
// message of this class or its users ever shows the password.

#include <optional>
#include <string>

namespace site {

struct Credentials {
    std::string username;
    std::string password;
};

class CMqttCredentials {
public:
    // The credentials in `path`, or nothing with the reason in *error: the file is missing,
    // unreadable, not a regular file, readable by its group or by others (then it is not
    // even opened), or holds no user name.
    static std::optional<Credentials> FromFile(const std::string& path, std::string* error);
    // The credentials in the environment; nothing when CORVANE_MQTT_USERNAME is not set.
    static std::optional<Credentials> FromEnvironment();
    // What every program of the site uses: the file `path` when one is named, else the file
    // named by CORVANE_MQTT_CREDENTIALS, else FromEnvironment(). False with the reason in
    // *error when the file in use is refused; *credentials stays empty without any.
    static bool Resolve(const std::string& path, std::optional<Credentials>* credentials,
                        std::string* error);
};

} // namespace site
