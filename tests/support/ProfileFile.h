/*
 * Gives each test its own temporary folder for profile files. The constructor creates the folder
 * with mkdtemp, Write puts text there under a file name and returns that file's path, and the
 * destructor removes the folder and everything in it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A profile file in a folder of its own, removed with the fixture.
class ProfileFile {
public:
    ProfileFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "profileviewer-XXXXXX").string();
        // If mkdtemp fails, m_folder stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~ProfileFile() {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    std::string Write(const std::string& text, const std::string& name = "profiles.xml") const {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};
