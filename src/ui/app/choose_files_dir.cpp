// The folder of the window program's files.
#include "ui/app/choose_files_dir.h"

#include <QtCore/QString>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/prepare_files_dir.h"
#include "ui/main_files.h"
#include "ui/widgets/user_messages.h"

namespace pelkam {

namespace {

// Settles which folder the program uses and then locks it, before main lets either file be read.
// Both steps report a refusal through Refuse(), which writes an English line to standard error and
// shows a box without a parent window. Refuse() does not end the program itself: its callers
// return nullopt or false, and main then exits with 1.
void Refuse(const std::string& szLine, const QString& szBox) {
    std::fprintf(stderr, "pelkam: %s\n", szLine.c_str());
    CMainFiles::ShowMessage(nullptr, szBox + QStringLiteral("\n\nペルカムを終了します。"), false);
}

}  // namespace

std::optional<std::string> ChooseFilesDir(const std::optional<std::string>& szDir,
                                          bool bConfigHome) {
    // The working directory is returned without PrepareFilesDir(), so nothing is created for it.
    if (!szDir && !bConfigHome) return std::string(".");
    const std::string szFolder = szDir ? *szDir : ConfigHomeFilesDir();
    // main's argument check turns away an empty --dir, so an empty name here comes from
    // ConfigHomeFilesDir().
    if (szFolder.empty()) {
        Refuse("no folder for the files: neither XDG_CONFIG_HOME nor HOME is an absolute path",
               FolderProblemText({}, {}));
        return std::nullopt;
    }
    const FolderProblem problem = PrepareFilesDir(szFolder);
    if (problem.nErrno != 0) {
        Refuse("cannot keep the files in " + szFolder + ": " + problem.szPath + ": " +
                   std::strerror(problem.nErrno),
               FolderProblemText(szFolder, problem));
        return std::nullopt;
    }
    return szFolder;
}

bool HoldFilesDir(const std::string& szDir, CFolderHold* pHold) {
    const FolderHoldProblem problem = pHold->Take(szDir);
    if (problem.nErrno == 0) return true;
    // EWOULDBLOCK means that the lock is taken; any other error means that locking itself failed.
    if (problem.nErrno != EWOULDBLOCK) {
        std::fprintf(
            stderr,
            "pelkam: cannot lock the folder %s (%s); a second window on it would not be stopped\n",
            szDir.c_str(), std::strerror(problem.nErrno));
        return true;
    }
    // Process 4120 named pelkam reads "process 4120 (pelkam)"; without a process number the name
    // is left out too.
    std::string szHolder = "another process";
    if (problem.nHolderPid > 0) {
        szHolder = "process " + std::to_string(problem.nHolderPid);
        if (!problem.szHolderName.empty()) szHolder += " (" + problem.szHolderName + ")";
    }
    Refuse("the files in " + szDir + " are in use by " + szHolder +
               "; only one window may use a folder",
           FolderInUseText(szDir, problem));
    return false;
}

}  // namespace pelkam
