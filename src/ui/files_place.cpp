// The folder of the window program's files.
#include "ui/files_place.h"

#include <QtCore/QString>
#include <cstdio>
#include <cstring>

#include "platform/files_dir.h"
#include "ui/main_dlg.h"
#include "ui/user_messages.h"

namespace pelkam {

namespace {

// Tells of the failure twice, the plain line on standard error first and then the box, which adds
// that the program ends; callers must therefore return nothing afterwards, which main turns into
// exit status 1.
void Refuse(const std::string& szLine, const QString& szBox) {
    std::fprintf(stderr, "pelkam: %s\n", szLine.c_str());
    CMainDlg::ShowMessage(nullptr, szBox + QStringLiteral("\n\nペルカムを終了します。"), false);
}

}  // namespace

std::optional<std::string> ChooseFilesDir(const std::optional<std::string>& szDir,
                                          bool bConfigHome) {
    // With neither choice made, the working directory is taken as it is, without going through
    // PrepareFilesDir.
    if (!szDir && !bConfigHome) return std::string(".");
    // A given szDir wins over bConfigHome; main has already refused the two together.
    const std::string szFolder = szDir ? *szDir : ConfigHomeFilesDir();
    if (szFolder.empty()) {
        Refuse("no folder for the files: neither XDG_CONFIG_HOME nor HOME is an absolute path",
               FolderProblemText({}, {}));
        return std::nullopt;
    }
    const FolderProblem problem = PrepareFilesDir(szFolder);
    // An nErrno of 0 means the folder can be used; any other value supplies the reason shown.
    if (problem.nErrno != 0) {
        Refuse("cannot keep the files in " + szFolder + ": " + problem.szPath + ": " +
                   std::strerror(problem.nErrno),
               FolderProblemText(szFolder, problem));
        return std::nullopt;
    }
    return szFolder;
}

}  // namespace pelkam
