#pragma once
// A pseudo-terminal pair for the serial back end's tests: the device opens the slave path,
// the test plays the module on the raw master side.

#include "linkwell/Types.h"

#include <chrono>
#include <string>
#include <vector>

class PseudoTerminal {
public:
    PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    bool IsValid() const { return m_master >= 0 && !m_slavePath.empty(); }
    const std::string& SlavePath() const { return m_slavePath; }

    // Writes every byte to the master side (the device will receive them).
    bool Write(const std::vector<BYTE>& bytes);
    bool Write(const std::string& text) {
        return Write(std::vector<BYTE>(text.begin(), text.end()));
    }
    // Reads up to `count` bytes the device sent, waiting at most `timeout` in total.
    std::vector<BYTE> Read(size_t count,
                           std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Closes the master side: to the device the port has vanished.
    void CloseMaster();

private:
    int m_master = -1;
    std::string m_slavePath;
};

// Output line speed of the terminal `fd` in bits per second (also for rates without a
// termios constant), 0 when it cannot be read.
DWORD ReadLineSpeed(int fd);

inline std::vector<BYTE> Bytes(const std::string& text) {
    return std::vector<BYTE>(text.begin(), text.end());
}
