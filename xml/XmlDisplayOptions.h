#pragma once

#include "xml/XmlEntityTable.h"

// How CXmlNode::CollectText writes an element's own text: with references on, every
// character that has an entry in the table comes out as its reference.
struct CXmlDisplayOptions {
    bool m_useReferences = true;
    CXmlEntityTable m_entities;
};
