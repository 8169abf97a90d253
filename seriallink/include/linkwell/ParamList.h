#pragma once

#include "linkwell/Param.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <memory>
#include <vector>

// An ordered list of device parameters, filled by a back end's EnumParam and read by its
// Open. Lookups find the first entry with exactly (case-sensitively) the given name; a
// missing name reads as 0 and ignores writes. The list owns its entries.
class LINKWELL_EXPORT CParamList {
public:
    CParamList() = default;
    CParamList(const CParamList&) = delete;
    CParamList& operator=(const CParamList&) = delete;
    ~CParamList();

    // The returned entry stays owned by the list and valid as long as the list lives.
    CParam* AddParam(const char* name, DWORD value);
    CParam* AddParam(const char* name, WORD value);
    CParam* AddParam(const char* name, BYTE value);
    CParam* AddParam(const char* name, int value);
    CParam* AddParam(const char* name, float value);

    BYTE GetBYTE(const char* name) const;
    WORD GetWORD(const char* name) const;
    BOOL GetBOOL(const char* name) const;
    DWORD GetDWORD(const char* name) const;
    float GetFloat(const char* name) const;

    void SetParam(const char* name, BYTE value);
    void SetParam(const char* name, WORD value);
    void SetParam(const char* name, int value);
    void SetParam(const char* name, DWORD value);
    void SetParam(const char* name, float value);

    int GetCount() const { return static_cast<int>(m_params.size()); }
    // Entry by position, null when out of range.
    CParam* GetAt(int index) const;
    // First entry with that name, or null.
    CParam* Find(const char* name) const;

private:
    CParam* AddParam(const char* name, DWORD typeTag, PARAM_UNION value);
    PARAM_UNION GetParam(const char* name) const;
    void SetParamValue(const char* name, PARAM_UNION value);

    std::vector<std::unique_ptr<CParam>> m_params;
};
