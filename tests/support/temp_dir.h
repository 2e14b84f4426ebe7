// Test helpers for files: a fresh directory per test and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace pelkam::testing {

// A fresh empty directory under the system's temporary folder, removed with everything in it
// when the object goes (also after a test took away its permissions).
class CTempDir {
  public:
    explicit CTempDir(const char* szPrefix = "pelkam-test") {
        std::string szTemplate =
            (std::filesystem::temp_directory_path() / (std::string(szPrefix) + "-XXXXXX")).string();
        if (mkdtemp(szTemplate.data()) != nullptr) m_path = szTemplate;
    }
    ~CTempDir() {
        if (m_path.empty()) return;
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // Empty when the directory could not be made.
    const std::filesystem::path& Dir() const { return m_path; }
    std::string Path() const { return m_path.string(); }

  private:
    std::filesystem::path m_path;
};

// The bytes of a file, empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A test whose files live in a fresh directory of its own, named relative to it.
class CTempDirTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(m_dir.empty()); }
    void WriteFile(const std::string& szName, const std::string& bytes) {
        WriteFileBytes(m_dir / szName, bytes);
    }
    std::string ReadFile(const std::string& szName) { return ReadFileBytes(m_dir / szName); }

    CTempDir m_tempDir;
    const std::filesystem::path m_dir = m_tempDir.Dir();
};

}  // namespace pelkam::testing
