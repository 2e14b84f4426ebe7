// Test helper: a locale of the system's own definitions (Debian's package locales), built with
// localedef into a scratch folder once per test program, and used by the calling thread for one
// scope. So a test can show how the program behaves for a user in Turkey or Japan without a
// locale being installed on the machine.
#pragma once

#include <locale.h>
#include <stdlib.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace pelkam::testing {

// LeakSanitizer looks away for a scope (a no-op in other builds).
struct CNoLeakCheck {
#if defined(__SANITIZE_ADDRESS__)
    CNoLeakCheck() { __lsan_disable(); }
    ~CNoLeakCheck() { __lsan_enable(); }
#endif
};

class CScopedLocale {
  public:
    // szName: "tr_TR.UTF-8", "ja_JP.UTF-8" (a definition of /usr/share/i18n/locales and a
    // charmap).
    explicit CScopedLocale(const std::string& szName) {
        const std::string szDir = BuiltLocale(szName);
        if (szDir.empty()) return;
        CScopedEnv path("LOCPATH", szDir.c_str());
        {
            // glibc's newlocale keeps the list it splits LOCPATH into, a few bytes a call.
            [[maybe_unused]] CNoLeakCheck allowed;
            m_locale = ::newlocale(LC_ALL_MASK, szName.c_str(), nullptr);
        }
        if (m_locale != nullptr) m_previous = ::uselocale(m_locale);
    }
    ~CScopedLocale() {
        if (m_locale == nullptr) return;
        ::uselocale(m_previous);
        ::freelocale(m_locale);
    }
    CScopedLocale(const CScopedLocale&) = delete;
    CScopedLocale& operator=(const CScopedLocale&) = delete;

    // False when the locale could not be built (localedef or the definitions are missing).
    bool IsActive() const { return m_locale != nullptr; }

  private:
    // The folder that holds the compiled locale, or "" when localedef failed.
    static std::string BuiltLocale(const std::string& szName) {
        static CTempDir folder("pelkam-locales");
        static std::map<std::string, bool> built;
        auto [it, bNew] = built.emplace(szName, false);
        if (bNew && !folder.Path().empty()) {
            const std::size_t nDot = szName.find('.');
            const std::string szCommand = "localedef -i " + szName.substr(0, nDot) + " -f " +
                                          szName.substr(nDot + 1) + " " +
                                          (folder.Dir() / szName).string() + " >/dev/null 2>&1";
            // localedef ends with 1 after mere warnings; the folder tells whether it was built.
            [[maybe_unused]] const int nStatus = std::system(szCommand.c_str());
            it->second = std::filesystem::exists(folder.Dir() / szName / "LC_CTYPE");
        }
        return it->second ? folder.Path() : std::string();
    }

    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

}  // namespace pelkam::testing
