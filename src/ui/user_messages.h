// The program's messages to the user, in Japanese, from what the layers below report (whose own
// texts are English, for standard error and for pelkam-code's lines). The system's reason comes
// in the language of the user's locale, where the system has one.
#pragma once

#include <QtCore/QString>
#include <string>

#include "platform/files_dir.h"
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

}  // namespace pelkam
