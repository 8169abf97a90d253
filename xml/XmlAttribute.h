#pragma once

#include <string>

class CXmlNode;

// One attribute of an element, as written in the document: the value has its escapes
// removed and its references decoded. Owned by its element (see CXmlNode); the owner
// pointer does not own.
class CXmlAttribute {
public:
    CXmlAttribute(CXmlNode* owner, std::string name);
    CXmlAttribute(const CXmlAttribute&) = delete;
    CXmlAttribute& operator=(const CXmlAttribute&) = delete;

    const std::string& GetName() const { return m_name; }
    const std::string& GetValue() const { return m_value; }
    CXmlNode* GetOwner() const { return m_owner; }

private:
    friend class CXmlParser;

    std::string m_name;
    std::string m_value;
    CXmlNode* m_owner;
};
