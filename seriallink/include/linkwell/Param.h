#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <string>
#include <vector>

// A 4-byte parameter value. Storing a narrower value zeroes the remaining bytes, so a value
// stored through one form and read through another is reinterpreted bit by bit.
union PARAM_UNION {
    BYTE byteValue;
    WORD wordValue;
    int intValue;
    DWORD dwordValue;
    float floatValue;
};
static_assert(sizeof(PARAM_UNION) == 4);

PARAM_UNION LINKWELL_EXPORT MakeParamValue(BYTE value);
PARAM_UNION LINKWELL_EXPORT MakeParamValue(WORD value);
PARAM_UNION LINKWELL_EXPORT MakeParamValue(int value);
PARAM_UNION LINKWELL_EXPORT MakeParamValue(DWORD value);
PARAM_UNION LINKWELL_EXPORT MakeParamValue(float value);

// One named, typed device parameter with its allowed values (for a user interface).
class LINKWELL_EXPORT CParam {
public:
    enum TypeTag : DWORD { TYPE_DWORD = 1, TYPE_WORD = 2, TYPE_BYTE = 3, TYPE_INT = 4, TYPE_FLOAT = 5 };

    CParam(std::string name, DWORD typeTag, PARAM_UNION value);

    // Appends an allowed value; `text` may be null (an empty text).
    void AddValue(DWORD value, const char* text);
    void AddValue(BYTE value, const char* text) { AddValue(static_cast<DWORD>(value), text); }
    void SetDescription(const char* text);

    const std::string& GetName() const { return m_name; }
    const std::string& GetDescription() const { return m_description; }
    DWORD GetType() const { return m_type; }
    PARAM_UNION GetValue() const { return m_value; }
    void SetValue(PARAM_UNION value) { m_value = value; }
    const std::vector<DWORD>& GetAllowedValues() const { return m_values; }
    const std::vector<std::string>& GetAllowedTexts() const { return m_valueTexts; }

private:
    std::string m_name;
    std::string m_description;
    DWORD m_type;
    PARAM_UNION m_value;
    std::vector<DWORD> m_values;
    std::vector<std::string> m_valueTexts;
};
