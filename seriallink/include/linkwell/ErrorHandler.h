#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <string>

// Holds the reason of the last failed operation of an object as a number; every class of
// the library derives from it. Reading the code consumes it. Not synchronised: an object
// shared between threads guards its holder itself.
class LINKWELL_EXPORT CErrorHandler {
public:
    static constexpr UINT NO_ERROR_CODE = 0xFFFFFFFF;

    CErrorHandler() = default;
    CErrorHandler(const CErrorHandler&) = default;
    CErrorHandler& operator=(const CErrorHandler&) = default;
    virtual ~CErrorHandler();

    // Writes the text of `code` into `text`; implementations return TRUE for any code.
    virtual BOOL FormatErrorMsg(UINT code, std::string& text) = 0;

    // Returns the recorded code (NO_ERROR_CODE when there is none) and clears it.
    UINT GetError();

protected:
    void SetError(UINT code) { m_error = code; }

    UINT m_error = NO_ERROR_CODE;
};
