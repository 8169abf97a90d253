#pragma once
// The PC's end of the simulator's port in tests: plain POSIX open and termios, so that the
// tests depend on nothing but the simulator itself.

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testutil {

class PcPort {
public:
    explicit PcPort(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0) {
            termios tio{};
            ::tcgetattr(m_fd, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~PcPort() { close(); }
    PcPort(const PcPort&) = delete;
    PcPort& operator=(const PcPort&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool write(const std::vector<BYTE>& bytes) {
        size_t done = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else
                waitFor(POLLOUT, 50);
        }
        return done == bytes.size();
    }

    // Reads until `enough(bytes read so far)` holds or `timeout` passes; returns all bytes
    // read (including any kept from an earlier readFrame).
    std::vector<BYTE> readUntil(const std::function<bool(const std::vector<BYTE>&)>& enough,
                                std::chrono::milliseconds timeout) {
        std::vector<BYTE> bytes;
        bytes.swap(m_pending);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!enough(bytes) && std::chrono::steady_clock::now() < deadline) {
            if (!readSome(bytes, 20))
                break;
        }
        return bytes;
    }

    std::vector<BYTE> readBytes(size_t count, std::chrono::milliseconds timeout) {
        return readUntil([count](const std::vector<BYTE>& b) { return b.size() >= count; },
                         timeout);
    }

    // The next complete frame (after skipping anything before the sync bytes); the size
    // comes from the header (14 bytes for kind 7). Empty on time-out.
    std::vector<BYTE> readFrame(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            dropBeforeSync();
            if (m_pending.size() >= 3) {
                const size_t size =
                    (m_pending[2] >> 5) == 7 ? 14 : static_cast<size_t>(m_pending[2] & 0x1F) + 3;
                if (m_pending.size() >= size) {
                    std::vector<BYTE> frame(m_pending.begin(),
                                            m_pending.begin() + static_cast<long>(size));
                    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(size));
                    return frame;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return {};
            if (!readSome(m_pending, 20))
                return {};
        }
    }

    // True when nothing arrives within `quiet`.
    bool staysQuiet(std::chrono::milliseconds quiet) {
        std::vector<BYTE> bytes;
        const auto deadline = std::chrono::steady_clock::now() + quiet;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!readSome(bytes, 20))
                break;
            if (!bytes.empty()) {
                m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
                return false;
            }
        }
        return true;
    }

private:
    void dropBeforeSync() {
        size_t start = 0;
        while (start + 1 < m_pending.size() &&
               !(m_pending[start] == 0xA5 && m_pending[start + 1] == 0x5A))
            ++start;
        // Without sync bytes, a last A5 may still begin them.
        if (start + 1 >= m_pending.size() && !m_pending.empty() && m_pending.back() != 0xA5)
            start = m_pending.size();
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(start));
    }

    bool waitFor(short events, int ms) {
        pollfd p{m_fd, events, 0};
        return ::poll(&p, 1, ms) > 0 && (p.revents & events);
    }

    // False when the line hung up.
    bool readSome(std::vector<BYTE>& out, int waitMs) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return true;
        BYTE buffer[1024];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            out.insert(out.end(), buffer, buffer + n);
            return true;
        }
        return n < 0 && errno == EAGAIN;
    }

    int m_fd = -1;
    std::vector<BYTE> m_pending;
};

// A command frame (kind 5) built with the library, as the PC sends it.
inline std::vector<BYTE> commandFrame(BYTE code, const std::vector<BYTE>& data) {
    TelegramStructure::BasicTelegram t;
    t.encapsulateTCT(code, data.data(), static_cast<BYTE>(data.size()));
    return {t.m_serialTelegram, t.m_serialTelegram + t.m_length + 3};
}

// The last byte is the sum of the bytes from the header on.
inline bool checksumRight(const std::vector<BYTE>& frame) {
    unsigned sum = 0;
    for (size_t i = 2; i + 1 < frame.size(); ++i)
        sum += frame[i];
    return frame.size() >= 5 && static_cast<BYTE>(sum) == frame.back();
}

// Decodes a received radio frame with the library.
inline TelegramStructure::BasicTelegram decodeRadio(const std::vector<BYTE>& frame) {
    TelegramStructure::BasicTelegram t;
    for (size_t i = 0; i < frame.size() && i < TelegramStructure::SERIAL_TELEGRAM_SIZE; ++i)
        t.m_serialTelegram[i] = frame[i];
    t.m_length = t.m_serialTelegram[2] & 0x1F;
    t.decapsulateRRT();
    return t;
}

} // namespace testutil
