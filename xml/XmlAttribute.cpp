/*
 * Builds an attribute from its name and a non-owning owner; the value starts empty.
 */
#include "xml/XmlAttribute.h"

#include <utility>

CXmlAttribute::CXmlAttribute(CXmlNode* owner, std::string name)
    : m_name(std::move(name)), m_owner(owner) {}
