/*
 * Builds a list of named command codes from a word file and turns a telegram into the two log
 * texts. A linear search by code and kind picks the entry, and the entry's mode decides how the
 * frame's data bytes are written.
 */
#include "monitor/CommandNameTable.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool CCommandNameTable::Load(const std::string& path) {
    m_entries.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    Parse(text.str());
    return true;
}

void CCommandNameTable::Parse(const std::string& text) {
    m_entries.clear();
    std::istringstream words(text);
    std::string word;
    // An entry starts at a word whose first letter lies strictly between 'A' and 'X'. A word read
    // this way is never empty, so word[0] exists.
    while (words >> word) {
        if (!(word[0] > 'A' && word[0] < 'X'))
            continue;
        std::string code, mode, kind;
        // An entry cut short at the end of the text is dropped, and parsing stops.
        if (!(words >> code >> mode >> kind))
            break;
        Entry entry;
        entry.name = word;
        // The code is read in base 16, so "1A" gives 26.
        entry.code = static_cast<unsigned>(std::strtoul(code.c_str(), nullptr, 16));
        entry.mode = std::atoi(mode.c_str());
        entry.kind = std::atoi(kind.c_str());
        m_entries.push_back(std::move(entry));
    }
}

const CCommandNameTable::Entry* CCommandNameTable::Find(unsigned code, int kind) const {
    for (const Entry& entry : m_entries) {
        if (entry.code == code && entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

void CCommandNameTable::Describe(const TelegramStructure::BasicTelegram& telegram,
                                 std::string& prodType, std::string& data) const {
    data.clear();
    const Entry* entry = Find(telegram.m_org, telegram.m_kind);
    if (!entry) {
        prodType = "UNKNOWN";
        return;
    }
    prodType = entry->name;
    // Data runs from byte 4 to byte length+1, capped at the frame's last index; for example, a
    // length of 6 shows bytes 4 to 7.
    const int last = std::min<int>(telegram.m_length + 1, TelegramStructure::SERIAL_TELEGRAM_SIZE - 1);
    if (entry->mode == 1)
        data = "0x";
    for (int i = 4; i <= last; ++i) {
        const BYTE b = telegram.m_serialTelegram[i];
        if (entry->mode == 1) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", b);
            data += hex;
        } else if (b >= 21 && b <= 125) {
            data += static_cast<char>(b);
        }
    }
}
