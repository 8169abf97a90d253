/*
 * CParamList owns its CParam entries in insertion order and finds them by a linear search on the
 * exact name. The typed getters and setters all go through the value union, so a missing name
 * reads as all-zero bits and a set on it is ignored.
 */
#include "linkwell/ParamList.h"

#include <cstring>

CParamList::~CParamList() = default;

CParam* CParamList::AddParam(const char* name, DWORD typeTag, PARAM_UNION value) {
    // A null name becomes an empty one. Duplicates are not checked, so Find returns the earliest
    // of equal names. Entries live in their own allocations, so returned pointers stay valid as
    // the list grows.
    m_params.push_back(std::make_unique<CParam>(name ? name : "", typeTag, value));
    return m_params.back().get();
}

CParam* CParamList::AddParam(const char* name, DWORD value) {
    return AddParam(name, CParam::TYPE_DWORD, MakeParamValue(value));
}
CParam* CParamList::AddParam(const char* name, WORD value) {
    return AddParam(name, CParam::TYPE_WORD, MakeParamValue(value));
}
CParam* CParamList::AddParam(const char* name, BYTE value) {
    return AddParam(name, CParam::TYPE_BYTE, MakeParamValue(value));
}
CParam* CParamList::AddParam(const char* name, int value) {
    return AddParam(name, CParam::TYPE_INT, MakeParamValue(value));
}
CParam* CParamList::AddParam(const char* name, float value) {
    return AddParam(name, CParam::TYPE_FLOAT, MakeParamValue(value));
}

CParam* CParamList::GetAt(int index) const {
    // Any index outside 0..GetCount()-1 gives nullptr.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_params[static_cast<size_t>(index)].get();
}

CParam* CParamList::Find(const char* name) const {
    if (!name)
        return nullptr;
    for (const auto& param : m_params) {
        // Case-sensitive, exact comparison; the first match wins.
        if (param->GetName() == name)
            return param.get();
    }
    return nullptr;
}

PARAM_UNION CParamList::GetParam(const char* name) const {
    if (const CParam* param = Find(name))
        return param->GetValue();
    // A missing name yields an all-zero union, so every getter then returns zero or FALSE.
    return MakeParamValue(DWORD{0});
}

void CParamList::SetParamValue(const char* name, PARAM_UNION value) {
    // A name not in the list is ignored; no entry is added.
    if (CParam* param = Find(name))
        param->SetValue(value);
}

// The getters do not check the entry's type; they read whichever union member they name.
BYTE CParamList::GetBYTE(const char* name) const { return GetParam(name).byteValue; }
WORD CParamList::GetWORD(const char* name) const { return GetParam(name).wordValue; }
BOOL CParamList::GetBOOL(const char* name) const {
    // Built from the whole DWORD, so any nonzero value counts as TRUE.
    return static_cast<BOOL>(GetParam(name).dwordValue);
}
DWORD CParamList::GetDWORD(const char* name) const { return GetParam(name).dwordValue; }
float CParamList::GetFloat(const char* name) const { return GetParam(name).floatValue; }

void CParamList::SetParam(const char* name, BYTE value) { SetParamValue(name, MakeParamValue(value)); }
void CParamList::SetParam(const char* name, WORD value) { SetParamValue(name, MakeParamValue(value)); }
void CParamList::SetParam(const char* name, int value) { SetParamValue(name, MakeParamValue(value)); }
void CParamList::SetParam(const char* name, DWORD value) { SetParamValue(name, MakeParamValue(value)); }
void CParamList::SetParam(const char* name, float value) { SetParamValue(name, MakeParamValue(value)); }
