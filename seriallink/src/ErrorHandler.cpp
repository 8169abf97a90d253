#include "linkwell/ErrorHandler.h"

CErrorHandler::~CErrorHandler() = default;

UINT CErrorHandler::GetError() {
    const UINT code = m_error;
    m_error = NO_ERROR_CODE;
    return code;
}
