/*
 * Keeps only the first error: while m_errorOccurred is set, further calls return at once.
 */
#include "xml/XmlParseOptions.h"

#include <utility>

void CXmlParseOptions::RecordError(int code, std::size_t position, std::string message) {
    if (m_errorOccurred)
        return;
    m_errorOccurred = true;
    m_errorPosition = position;
    m_errorCode = code;
    m_errorMessage = std::move(message);
}
