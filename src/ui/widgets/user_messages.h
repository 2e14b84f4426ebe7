// The program's messages to the user, in Japanese, from what the layers below report (whose own
// texts are English, for standard error and for pelkam-code's lines). The system's reason comes
// in the language of the user's locale, where the system has one.
#pragma once

#include <QtCore/QString>
#include <optional>
#include <string>

#include "platform/prepare_files_dir.h"
#include "platform/profile.h"
#include "serial/port_problem.h"
#include "timer/list_row.h"

namespace pelkam {

// What went wrong with a settings or list file: the file, what failed, why.
QString FileProblemText(const FileResult& result);

// Why the folder of the files cannot be used; szFolder empty: there is no home folder to put
// it in.
QString FolderProblemText(const std::string& szFolder, const FolderProblem& problem);

// The folder's files are another program's while it runs (a second window on the same folder).
QString FolderInUseText(const std::string& szFolder, const FolderHoldProblem& problem);

// Why port nPort could not be opened, after CTcommSio::Open: a port that leads to no device in
// the program's words, else szReason as the port reported it (the system's reason in the user's
// language, and what the platform adds, such as the lock file that holds the port).
QString PortReasonText(int nPort, const std::string& szDevicePath, const std::string& szReason);

// What the device information dialog says of a port that did not open (DescribePortProblem's
// result for port nPort): why, in a word first, then what is known and what to do.
QString PortProblemText(int nPort, const PortProblem& problem);

// The port opened but the probe got no answer while the device holds CTS off.
QString DeviceNotReadyText();

// Which port failed under a transfer and why (CTcommSio::IsLost): the port, its device and the
// system's reason (szError, the port's own English words, where no error number is known).
QString LostPortReasonText(int nPort, const std::string& szDevicePath, int nErrno,
                           const std::string& szError);

// Why the list's "送信" did not send a row (GetBatchSkip); empty for a row it sends.
QString BatchSkipText(BatchSkip skip);

// The system's text for an error number, in the user's language where it has one.
QString SystemReasonText(int nErrno);

// How the messages about a file that the window keeps from its start to its end word it.
struct KeptFileWords {
    QString szFile;     // "タイマーリストのファイル": the file in words
    QString szWhat;     // "タイマーリスト": what is saved, or not
    QString szContent;  // "タイマーリスト", "設定": what the window changes in it
    QString szCancel;   // what "キャンセル" does
    QString szFailed;   // without a retry: what a failed save says before the file's problem
};
KeptFileWords ListFileWords();
KeptFileWords SettingsFileWords();
// The devices chosen in the port settings, saved into the settings file at once.
KeptFileWords PortPathsWords();

// The question about a file that another program changed since the window read it (the
// result's path): reload, overwrite or cancel.
QString ChangedFileQuestionText(const KeptFileWords& words, const FileResult& result);
// Before the reload that the user chose: the window's changes are not saved.
QString ReloadingFileText(const KeptFileWords& words, const FileResult& result);
// A save that worked, with a caution (characters that cp932 cannot hold).
QString SavedWithCautionText(const KeptFileWords& words, const FileResult& result);
// A save that failed, with Retry and Cancel to choose from; and one without a retry.
QString SaveRetryText(const KeptFileWords& words, const FileResult& result);
QString SaveFailedText(const KeptFileWords& words, const FileResult& result);
// A port's device that could not be saved: the choice still holds until the program ends.
QString PortPathNotSavedText(const FileResult& result);

// The files that could not be read at start-up (each its problem, none for a file that was
// read), and what the window does without them.
QString FilesNotReadText(const std::optional<QString>& szSettingsProblem,
                         const std::optional<QString>& szListProblem);

}  // namespace pelkam
