// The save of a kept file over what another program may have changed, and the save beside it.
#include "platform/kept_file.h"

#include <cerrno>
#include <ctime>

#include "platform/atomic_save.h"

namespace pelkam {

FileResult SaveKeptFileBeside(const std::string& szDir, const std::string& szName,
                              const FileSeen& seen,
                              const std::function<FileResult(CProfile&)>& fnWrite, std::time_t now,
                              std::string* pszPath) {
    CProfile profile;
    profile.Parse(seen.szBytes);
    (void)fnWrite(profile);
    const std::string szBytes = profile.Serialize();
    std::tm local{};
    localtime_r(&now, &local);
    char szTime[32];
    std::strftime(szTime, sizeof szTime, "%Y%m%d-%H%M%S", &local);
    const std::string szBase = (szDir.empty() ? std::string(".") : szDir) +
                               (!szDir.empty() && szDir.back() == '/' ? "" : "/") + szName +
                               ".not-saved-" + szTime;
    for (int n = 1;; ++n) {
        *pszPath = n == 1 ? szBase : szBase + "-" + std::to_string(n);
        // Only the user's own: it holds what the window would have saved.
        FileResult result = WriteNewFile(*pszPath, szBytes);
        if (result.bOk || result.nErrno != EEXIST || n == 100) return result;
    }
}

FileResult SaveKeptFile(const std::string& szDir, const std::string& szName, FileSeen* pSeen,
                        const std::function<FileResult(CProfile&)>& fnWrite) {
    CProfile profile;
    FileResult result = profile.Load(szDir, szName);
    if (!result.bOk) return profile.Save();  // names the file and why it is kept as it is
    if (pSeen != nullptr && !profile.IsAsSeen(*pSeen)) {
        // Nothing of this program's to save is no reason to disturb the other one's file.
        CProfile seen;
        seen.Parse(pSeen->szBytes);
        (void)fnWrite(seen);
        if (!seen.IsChanged()) return {};
        return FileResult::Failure(FileStep::kChanged, profile.GetPath());
    }
    const FileResult written = fnWrite(profile);
    if (!written.bOk) return written;
    result = profile.Save();
    if (!result.bOk) return result;
    if (pSeen != nullptr) *pSeen = profile.GetSeen();
    return written;
}

}  // namespace pelkam
