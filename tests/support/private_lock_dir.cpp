// Linked into every test program (and the benchmarks that open a port): a lock folder of the
// process's own, so that no lock file of a test, or of a program it starts, lands in /var/lock.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace pelkam::testing {
namespace {

// Before any test runs, PELKAM_LOCK_DIR names a fresh folder in the temporary folder, whatever the
// caller's shell held; the programs a test starts inherit it. At exit the folder goes with what
// it holds, and a lock file still in it is named: a port closed as it should be leaves none.
class CPrivateLockDir {
  public:
    CPrivateLockDir() : m_nOwner(::getpid()) {
        std::error_code ec;
        std::string szTemplate =
            (std::filesystem::temp_directory_path(ec) / "pelkam-locks-XXXXXX").string();
        if (!ec && ::mkdtemp(szTemplate.data()) != nullptr) m_szDir = szTemplate;
        if (m_szDir.empty()) {
            // A folder that does not exist takes no lock file at all: tests about lock files
            // fail, and nothing reaches the system's folder.
            std::fprintf(stderr, "no private lock folder could be made; lock files are off\n");
        }
        ::setenv("PELKAM_LOCK_DIR", m_szDir.empty() ? "/nonexistent/pelkam-locks" : m_szDir.c_str(),
                 1);
    }
    ~CPrivateLockDir() {
        // A forked child that ends through exit() must not take the folder from its parent.
        if (m_szDir.empty() || ::getpid() != m_nOwner) return;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_szDir, ec)) {
            std::fprintf(stderr, "lock file left behind: %s\n", entry.path().c_str());
        }
        std::filesystem::remove_all(m_szDir, ec);
    }
    CPrivateLockDir(const CPrivateLockDir&) = delete;
    CPrivateLockDir& operator=(const CPrivateLockDir&) = delete;

  private:
    pid_t m_nOwner;
    std::string m_szDir;
};

const CPrivateLockDir g_lockDir;

}  // namespace
}  // namespace pelkam::testing
