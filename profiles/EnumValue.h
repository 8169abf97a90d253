#pragma once

#include <string>
#include <utility>

// One enumerated value of the selected profile: its label and the text of the states that
// matched the last decoded telegram (empty before the first one and when none matched).
//
// Thread affinity: none; owned by one CProfileDocument and used on its thread.
class CEnumValue {
public:
    explicit CEnumValue(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    const std::string& Value() const { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }

private:
    std::string m_name;
    std::string m_value;
};
