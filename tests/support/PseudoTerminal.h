#pragma once
// A pseudo-terminal for tests that open a real serial port: the test keeps the master side,
// the program under test opens SlavePath() like a serial device, and bytes written to the
// master arrive as if a module had sent them.

#include "linkwell/Types.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

class CPseudoTerminal {
public:
    CPseudoTerminal() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        char name[128] = {};
        if (ptsname_r(m_master, name, sizeof name) == 0)
            m_slavePath = name;
        // Holding the slave open keeps the master usable before and after the program's own
        // open and close.
        m_slave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY);
    }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;
    ~CPseudoTerminal() {
        if (m_slave >= 0)
            close(m_slave);
        if (m_master >= 0)
            close(m_master);
    }

    bool IsOpen() const { return m_master >= 0 && m_slave >= 0 && !m_slavePath.empty(); }
    const std::string& SlavePath() const { return m_slavePath; }

    bool Write(const std::vector<BYTE>& bytes) const {
        return write(m_master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// A received radio telegram frame (kind 0, length 11): sync, header, ORG, four data bytes,
// the sender ID, status and checksum.
inline std::vector<BYTE> RadioFrame(BYTE org, DWORD data, DWORD id, BYTE status) {
    std::vector<BYTE> frame{0xA5, 0x5A, 0x0B, org};
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<BYTE>(data >> shift));
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<BYTE>(id >> shift));
    frame.push_back(status);
    unsigned sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(static_cast<BYTE>(sum));
    return frame;
}
