#pragma once

#include "linkwell/BasicTelegram.h"

#include <string>
#include <vector>

// Names of module commands and answers for the log window, read from a plain word file
// ("CmdInterpret.ini"): whenever a word starts with a letter from B to W, it and the next
// three words form one entry: name, code (hexadecimal), data display mode (0 characters,
// 1 hexadecimal) and message kind (4 answers, 5 commands). All other words are skipped.
// Read once; afterwards read-only and safe to share.
class CCommandNameTable {
public:
    struct Entry {
        std::string name;
        unsigned code = 0;
        int mode = 0;
        int kind = 0;
    };

    // Replaces the table with the file's entries; a missing or unreadable file leaves the
    // table empty and returns false.
    bool Load(const std::string& path);
    // Parses the word text of such a file.
    void Parse(const std::string& text);

    // The first entry for that command code and kind, or null.
    const Entry* Find(unsigned code, int kind) const;

    // The ProdType and Data texts of a command or answer line: the entry's name and the
    // frame bytes 4..L+1 shown in its mode, or "UNKNOWN" and no data without an entry.
    void Describe(const TelegramStructure::BasicTelegram& telegram, std::string& prodType,
                  std::string& data) const;

    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
