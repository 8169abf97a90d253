#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <atomic>
#include <string>

// Holds the reason of the last failed operation of an object as a number; every class of
// the library derives from it. Reading the code consumes it. The code may be set and read
// from different threads (a device is read by the receiving thread and written by the user
// interface thread); it then holds the last code set by any of them.
class LINKWELL_EXPORT CErrorHandler {
public:
    static constexpr UINT NO_ERROR_CODE = 0xFFFFFFFF;

    CErrorHandler() = default;
    CErrorHandler(const CErrorHandler& other) : m_error(other.m_error.load()) {}
    CErrorHandler& operator=(const CErrorHandler& other) {
        m_error.store(other.m_error.load());
        return *this;
    }
    virtual ~CErrorHandler();

    // Writes the text of `code` into `text`; implementations return TRUE for any code.
    virtual BOOL FormatErrorMsg(UINT code, std::string& text) = 0;

    // Returns the recorded code (NO_ERROR_CODE when there is none) and clears it.
    UINT GetError();

protected:
    void SetError(UINT code) { m_error.store(code, std::memory_order_relaxed); }

    std::atomic<UINT> m_error{NO_ERROR_CODE};
};
