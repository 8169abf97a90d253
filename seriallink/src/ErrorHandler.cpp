/*
 * GetError hands out the stored code and resets it to NO_ERROR_CODE in one atomic step.
 */
#include "linkwell/ErrorHandler.h"

CErrorHandler::~CErrorHandler() = default;

UINT CErrorHandler::GetError() {
    return m_error.exchange(NO_ERROR_CODE, std::memory_order_relaxed);
}
