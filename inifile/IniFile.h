#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An INI settings file held in memory, with the reading and writing rules of private
// profile files:
// - "[section]" lines open a section; "key=value" lines inside it are entries. Section and
//   key names are matched without regard to ASCII case; names and values are read with
//   surrounding blanks and tabs removed; the first matching section and key win.
// - Lines starting with ';', blank lines and anything else are kept as they are but never
//   match. A "[" line without "]" is kept too; entries after it belong to no section.
// - A value enclosed in a matching pair of '"' or '\'' is read without the pair. Writing
//   adds a pair of '"' when the value would otherwise lose blanks at its ends or a pair of
//   quotes, so that every value reads back exactly as written.
// - Writing an entry changes the first matching line in place; a new key goes after the
//   last non-blank line of its section; a new section goes to the end of the file. All
//   other lines, comments and their order are kept.
// - Struct blocks are stored as two upper-case hexadecimal digits per byte followed by
//   one more byte, the checksum (sum of the bytes modulo 256), in the same form.
//
// Nothing touches the disk except Load() and Save(); Save() replaces the file atomically.
// Line ends are read as "\n" or "\r\n" and written as "\n".
//
// Not synchronised: use an object from one thread at a time.
class CIniFile {
public:
    enum class LoadStatus {
        Ok,       // the file was read
        NotFound, // no such file: the document is empty
        Error,    // unreadable or larger than MAX_FILE_SIZE: the document is empty
    };

    // Files above this size are not read (a damaged file must not exhaust memory).
    static constexpr std::size_t MAX_FILE_SIZE = 16u * 1024u * 1024u;

    CIniFile() = default;
    explicit CIniFile(std::string path) : m_path(std::move(path)) {}

    const std::string& GetPath() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    // Replaces the document with the file's content. On failure the document is empty and
    // GetLastError() says why.
    LoadStatus Load();
    // Writes the document to a temporary file in the same folder, flushes it to the disk and
    // renames it over the file, so the file is either the old one or the new one, never a
    // mixture. Returns false (the old file untouched, no temporary file left) on any
    // failure; GetLastError() says why. An existing file's permission bits are kept.
    bool Save();
    // Text of the last failed Load() or Save() (or write call), empty after a success.
    const std::string& GetLastError() const { return m_lastError; }

    // The document as text and from text, without touching the disk.
    std::string ToText() const;
    void FromText(std::string_view text);
    void Clear() { m_lines.clear(); }

    // Optional sign, then the leading decimal digits of the value (wrapping like a 32-bit
    // register on overflow); `def` when the key is missing or the value has no digits.
    int GetPrivateProfileInt(std::string_view section, std::string_view key, int def) const;
    // The value, or `def` when the key is missing; at most bufferSize - 1 characters (the
    // rest is cut, as by a fixed buffer of that size with its terminating zero).
    std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                        std::string_view def, std::size_t bufferSize) const;
    // Decodes a struct block of exactly `size` bytes into `data`. false, with `data`
    // untouched, when the key is missing or the length, a digit or the checksum is wrong.
    bool GetPrivateProfileStruct(std::string_view section, std::string_view key, void* data,
                                 std::size_t size) const;

    // Sets an entry. false (document unchanged) for a section or key name that could not
    // be read back as the same name (empty, blanks at its ends, '=' in a key, ']' in a
    // section, a key starting with '[' or ';') or a line break or zero byte anywhere.
    bool WritePrivateProfileString(std::string_view section, std::string_view key,
                                   std::string_view value);
    bool WritePrivateProfileStruct(std::string_view section, std::string_view key, const void* data,
                                   std::size_t size);

    bool HasSection(std::string_view section) const;
    // Names of the entries of the section, in the order of the file; a name that appears
    // again (in another case) is listed once, as only its first entry is read.
    std::vector<std::string> GetKeyNames(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    // Removes the first matching entry line; false when there was none.
    bool DeleteKey(std::string_view section, std::string_view key);

    static std::string EncodeStruct(const void* data, std::size_t size);
    static bool DecodeStruct(std::string_view text, void* data, std::size_t size);

private:
    struct Line {
        enum class Kind { Other, Section, Entry, BadSection };
        std::string raw; // the line as in the file, without its line end
        Kind kind = Kind::Other;
        std::string name;  // section or key name, trimmed
        std::string value; // entry value, trimmed and unquoted
    };

    static Line ParseLine(std::string raw);
    static bool ValidSectionName(std::string_view name);
    static bool ValidKeyName(std::string_view name);
    static bool ValidValue(std::string_view value);
    static std::string QuoteIfNeeded(std::string_view value);

    // Index of the section header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index one past the last line of the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    // Index of the entry line, or npos.
    std::size_t FindKey(std::string_view section, std::string_view key) const;
    const std::string* FindValue(std::string_view section, std::string_view key) const;

    std::string m_path;
    std::vector<Line> m_lines;
    std::string m_lastError;
};
