/*
 * CParam holds a name, a type tag, a value union and an optional list of choices with their texts;
 * MakeParamValue builds the union for each member type.
 */
#include "linkwell/Param.h"

#include <utility>

namespace {
template <typename T> PARAM_UNION makeValue(T value, T PARAM_UNION::*member) {
    // dwordValue is zeroed first, so the bytes a BYTE or WORD value does not cover read as zero.
    PARAM_UNION u;
    u.dwordValue = 0;
    u.*member = value;
    return u;
}
} // namespace

PARAM_UNION MakeParamValue(BYTE value) { return makeValue(value, &PARAM_UNION::byteValue); }
PARAM_UNION MakeParamValue(WORD value) { return makeValue(value, &PARAM_UNION::wordValue); }
PARAM_UNION MakeParamValue(int value) { return makeValue(value, &PARAM_UNION::intValue); }
PARAM_UNION MakeParamValue(DWORD value) { return makeValue(value, &PARAM_UNION::dwordValue); }
PARAM_UNION MakeParamValue(float value) { return makeValue(value, &PARAM_UNION::floatValue); }

CParam::CParam(std::string name, DWORD typeTag, PARAM_UNION value)
    : m_name(std::move(name)), m_type(typeTag), m_value(value) {}

void CParam::AddValue(DWORD value, const char* text) {
    // Choices and their texts are parallel lists; a null text is stored as empty so both lists
    // stay the same length.
    m_values.push_back(value);
    m_valueTexts.emplace_back(text ? text : "");
}

void CParam::SetDescription(const char* text) { m_description = text ? text : ""; }
