// The program's messages in Japanese.
#include "ui/widgets/user_messages.h"

#include <cstring>

#include "serial/serial_ports.h"

namespace pelkam {

namespace {

// Builds the user's messages from the result structs of the file, port and folder code: a step,
// kind or skip value picks the sentence, and paths, process numbers and reasons fill its markers.
// File messages meet in FileProblemText, which takes the cause from ReasonText and, for system
// errors, from SystemReasonText. The texts about saving put that result into a frame worded by a
// KeptFileWords set, so one sentence serves the list, the settings and the port devices. Nothing
// is stored between calls.
QString Path(const std::string& sz) { return QString::fromLocal8Bit(sz.c_str()); }

// Three reasons have words of their own and ignore the error number. Only kSystem leaves the
// switch and has its text looked up from nErrno.
QString ReasonText(const FileResult& r) {
    switch (r.reason) {
        case FileReason::kNotRegularFile:
            return QStringLiteral("通常のファイルではありません");
        case FileReason::kTooLarge:
            return QStringLiteral("2 GiB 以上あり、設定やリストのファイルとしては大きすぎます");
        case FileReason::kNotCp932:
            return QStringLiteral("シフトJIS (cp932) にない文字があるので書けません");
        case FileReason::kSystem:
            break;
    }
    return SystemReasonText(r.nErrno);
}

}  // namespace

// Zero means that no error number is known and gives an empty string, since strerror would word it
// as a success. The text is copied into a QString at once because a later strerror call may
// overwrite its buffer.
QString SystemReasonText(int nErrno) {
    // strerror speaks the locale that the program took from the user at its start.
    return nErrno != 0 ? QString::fromLocal8Bit(std::strerror(nErrno)) : QString();
}

// Each step but kNone returns its own sentence from the switch; kNone falls through to szError as
// the file code worded it.
QString FileProblemText(const FileResult& r) {
    const QString szPath = Path(r.szPath);
    switch (r.step) {
        case FileStep::kNone:
            break;
        case FileStep::kRead:
            // Path and reason go into one arg call, which fills both markers in a single pass.
            // With chained calls, a "%2" inside a file name would be taken for the marker of the
            // reason.
            return QStringLiteral("%1 を読めませんでした: %2").arg(szPath, ReasonText(r));
        case FileStep::kKeptUnread:
            return QStringLiteral("%1 は、読めなかったファイルなので書き換えません (%2)")
                .arg(szPath, ReasonText(r));
        case FileStep::kNotReadAtStart:
            return QStringLiteral("%1 は、起動したときに読めなかったので書き換えません")
                .arg(szPath);
        case FileStep::kNoName:
            return QStringLiteral("保存先のファイル名がありません");
        case FileStep::kCreateTemporary:
            return QStringLiteral("%1 を保存するための一時ファイルを作れませんでした: %2")
                .arg(szPath, ReasonText(r));
        case FileStep::kWrite:
            return QStringLiteral("%1 に書き込めませんでした: %2").arg(szPath, ReasonText(r));
        case FileStep::kReplace:
            return QStringLiteral("%1 を新しい内容に置き換えられませんでした: %2")
                .arg(szPath, ReasonText(r));
        case FileStep::kChanged:
            return QStringLiteral(
                       "%1 は、読み込んだあとでほかのプログラムが書き換えたので、上書きしません")
                .arg(szPath);
        case FileStep::kFollowLink:
            // Both ends of the link are named, as the failure concerns the target and not the path
            // the user knows.
            return QStringLiteral("%1 はリンクで、その指す先 %2 には保存できません: %3")
                .arg(szPath, Path(r.szTarget), ReasonText(r));
        case FileStep::kCharactersReplaced:
            // Unlike the other steps with a sentence here, this one reports a save that was made,
            // which is why SavedWithCautionText can quote it.
            return QStringLiteral(
                       "%1: シフトJIS (cp932) にない文字を「?」として保存しました (行 %2)")
                .arg(szPath, QString::fromStdString(r.szRows));
    }
    return QString::fromLocal8Bit(r.szError.c_str());
}

// An empty device path decides the wording: with a path the port's own reason is passed on
// unchanged, without one szReason is ignored and the text explains how to assign a device.
QString PortReasonText(int nPort, const std::string& szDevicePath, const std::string& szReason) {
    if (!szDevicePath.empty()) return QString::fromLocal8Bit(szReason.c_str());
    // One arg call replaces every %1, so port 3 gives COM3, PELKAM_COM3 and COM3 again.
    QString sz =
        QStringLiteral(
            "COM%1 に割り当てられたデバイスがありません。環境変数 PELKAM_COM%1 か、Pelkam.ini の "
            "[Ports] の COM%1 にデバイスを書いてください")
            .arg(nPort);
    // Port numbers start at 1 and ttyS numbers at 0, so COM3 names /dev/ttyS2; the lower bound
    // keeps port 0 from naming ttyS-1.
    if (nPort >= 1 && SystemSerialPortsOff()) {
        sz += QStringLiteral(" (PELKAM_NO_SYSTEM_PORTS=1 のため /dev/ttyS%1 は使いません)")
                  .arg(nPort - 1);
    }
    return sz;
}

QString PortProblemText(int nPort, const PortProblem& problem) {
    const QString szPath = Path(problem.szPath);
    // The system's own words, in the user's language; the port's addition (a lock file) follows.
    const QString szSystem = QString::fromLocal8Bit(problem.szReason.c_str());
    switch (problem.kind) {
        case PortProblem::kNone:
            return {};
        // The path is handed on as it is, so the hint about assigning a device appears only when
        // it is empty; the sentence about the settings window follows either way.
        case PortProblem::kNoDevice:
            return PortReasonText(nPort, problem.szPath, problem.szReason) +
                   QStringLiteral("。「設定」の「デバイス」でも選べます。");
        case PortProblem::kMissing: {
            // The settings window cannot change a device that a variable decides.
            const std::string szVariable = PortPathVariable(nPort);
            // An empty name means that no variable decides this port's device, and the settings
            // window is offered instead.
            if (!szVariable.empty()) {
                return QStringLiteral(
                           "デバイスがありません: %1 (%2)。アダプターを差し込むか、このポートの"
                           "デバイスを決めている環境変数 %3 を変えるか外してから、起動し直して"
                           "ください。")
                    .arg(szPath, SystemReasonText(problem.nErrno),
                         QString::fromStdString(szVariable));
            }
            return QStringLiteral(
                       "デバイスがありません: %1 (%2)。アダプターを差し込むか、「設定」で"
                       "このポートのデバイスを選んでください。")
                .arg(szPath, SystemReasonText(problem.nErrno));
        }
        case PortProblem::kBusy: {
            QString szHolder;
            // The holder's name is added only to a known process number; without a number szHolder
            // stays empty and is not used below.
            if (problem.nHolderPid > 0) {
                szHolder = QStringLiteral("プロセス %1").arg(problem.nHolderPid);
                if (!problem.szHolderName.empty())
                    szHolder += QStringLiteral(" ") + Path(problem.szHolderName);
            }
            QString szWhy;
            if (!problem.szLockFile.empty()) {
                // Lock file and holder are known independently, which gives four texts. A lock
                // file with process 4321 names both, and one without a process says that its owner
                // is unknown.
                szWhy = problem.nHolderPid > 0
                            ? QStringLiteral("ロックファイル %1、%2")
                                  .arg(Path(problem.szLockFile), szHolder)
                            : QStringLiteral("ロックファイル %1 の持ち主がわかりません")
                                  .arg(Path(problem.szLockFile));
            } else {
                // Without a lock file the holder alone is the reason, or the system's text when no
                // process is known either.
                szWhy = problem.nHolderPid > 0 ? szHolder : SystemReasonText(problem.nErrno);
            }
            return QStringLiteral(
                       "使用中です: %1 (%2)。使っているプログラムを終了してから、「設定」の「OK」"
                       "で開き直してください。")
                .arg(szPath, szWhy);
        }
        case PortProblem::kDenied:
            // %3 stands twice, so the group in the explanation and in the command agree. $USER
            // stays literal for the shell to fill in.
            return QStringLiteral(
                       "許可がありません: %1 (%2)。グループ「%3」のメンバーが開けます。"
                       "次のコマンドでこのユーザーを加えてから、ログインし直してください:\n"
                       "sudo usermod -aG %3 $USER")
                .arg(szPath, SystemReasonText(problem.nErrno), Path(problem.szGroup));
        case PortProblem::kOther:
            break;
    }
    return QStringLiteral("開けませんでした: %1 (%2)").arg(szPath, szSystem);
}

QString DeviceNotReadyText() {
    return QStringLiteral(
        "デバイスから準備完了の信号 (CTS) が来ません。ケーブルの接続と、デバイスの電源が入って"
        "いるかを確かめてください。");
}

// The error number wins over szError, because only the number can be put into the user's language.
QString LostPortReasonText(int nPort, const std::string& szDevicePath, int nErrno,
                           const std::string& szError) {
    const QString szReason =
        nErrno != 0 ? SystemReasonText(nErrno) : QString::fromLocal8Bit(szError.c_str());
    // The port number is filled in first, as digits cannot bring in a new marker; the two free
    // texts then go in together.
    return QStringLiteral("COM%1 (%2): %3").arg(nPort).arg(Path(szDevicePath), szReason);
}

QString BatchSkipText(BatchSkip skip) {
    switch (skip) {
        case BatchSkip::kPattern:
            return QStringLiteral(
                "日－土・月－土・月－金の予約はリストからは送れません (上の「送信」で送れます)");
        // One text covers four fields, as the skip value does not tell which of them is at fault.
        case BatchSkip::kInvalid:
            return QStringLiteral("曜日・時刻・チャンネル・週のどれかが送れる値ではありません");
        case BatchSkip::kSeparator:
            return QStringLiteral("区切りの行です");
        case BatchSkip::kNone:
            break;
    }
    return {};
}

// With an empty folder the problem is not read at all. Otherwise the folder and the path that
// failed are both named.
QString FolderProblemText(const std::string& szFolder, const FolderProblem& problem) {
    if (szFolder.empty()) {
        return QStringLiteral(
            "ホームフォルダーがわからないため (XDG_CONFIG_HOME も HOME も絶対パスではありません)、"
            "設定ファイルとタイマーリストを置くフォルダーを決められません。");
    }
    return QStringLiteral("設定ファイルとタイマーリストを置くフォルダー %1 を使えません。\n%2: %3")
        .arg(Path(szFolder), Path(problem.szPath), SystemReasonText(problem.nErrno));
}

// The general words for another program stand alone unless a process number is known; the number,
// and the name if there is one, then follow in one pair of brackets.
QString FolderInUseText(const std::string& szFolder, const FolderHoldProblem& problem) {
    QString szHolder = QStringLiteral("ほかのプログラム");
    if (problem.nHolderPid > 0) {
        szHolder += QStringLiteral(" (プロセス %1").arg(problem.nHolderPid);
        if (!problem.szHolderName.empty())
            szHolder += QStringLiteral(" ") + Path(problem.szHolderName);
        szHolder += QStringLiteral(")");
    }
    return QStringLiteral(
               "フォルダー %1 の設定ファイルとタイマーリストは、%2が使っています。"
               "一つのフォルダーを使えるペルカムは一つだけです。先に動いているほうを使ってください"
               "。")
        .arg(Path(szFolder), szHolder);
}

namespace {

// A port's device not saved is still used: the port object holds it.
QString PortPathNotSaved() {
    return QStringLiteral(
        "ポートのデバイスを設定ファイルに保存できませんでした。"
        "選んだデバイスはペルカムを終了するまで使われます。");
}

// What "キャンセル" does at the end of the window.
QString KeepsTheWindowOpen() { return QStringLiteral("保存しません。ウィンドウは閉じません。"); }

}  // namespace

// szFailed is empty because these words go with the retry question; SaveFailedText would start
// with a bare line break.
KeptFileWords ListFileWords() {
    return {.szFile = QStringLiteral("タイマーリストのファイル"),
            .szWhat = QStringLiteral("タイマーリスト"),
            .szContent = QStringLiteral("タイマーリスト"),
            .szCancel = KeepsTheWindowOpen(),
            .szFailed = {}};
}

KeptFileWords SettingsFileWords() {
    return {.szFile = QStringLiteral("設定ファイル"),
            .szWhat = QStringLiteral("設定ファイル"),
            .szContent = QStringLiteral("設定"),
            .szCancel = KeepsTheWindowOpen(),
            .szFailed = {}};
}

// The file is the same as in SettingsFileWords, but what is saved is the port's device, and
// cancelling leaves that choice in use.
KeptFileWords PortPathsWords() {
    return {
        .szFile = QStringLiteral("設定ファイル"),
        .szWhat = QStringLiteral("ポートのデバイス"),
        .szContent = QStringLiteral("設定"),
        .szCancel =
            QStringLiteral("保存しません。選んだデバイスはペルカムを終了するまで使われます。"),
        .szFailed = PortPathNotSaved(),
    };
}

// Only the path is taken from the result. %3 is used twice, so both choices speak of the same
// content.
QString ChangedFileQuestionText(const KeptFileWords& words, const FileResult& result) {
    return QStringLiteral(
               "%1 %2 を、ペルカムが読み込んだあとでほかのプログラムが書き換えました。\n\n"
               "「再読み込み」: そのファイルを読み込み直します。このウィンドウの%3の変更は保存"
               "しません。\n"
               "「上書き」: このウィンドウの%3でファイルを書き換えます。\n"
               "「キャンセル」: %4")
        .arg(words.szFile, Path(result.szPath), words.szContent, words.szCancel);
}

QString ReloadingFileText(const KeptFileWords& words, const FileResult& result) {
    return QStringLiteral("このウィンドウの%1の変更は保存せずに、%2 を読み込み直します。")
        .arg(words.szContent, Path(result.szPath));
}

QString SavedWithCautionText(const KeptFileWords& words, const FileResult& result) {
    return QStringLiteral("%1を保存しましたが、次の点に注意してください。\n%2")
        .arg(words.szWhat, FileProblemText(result));
}

// Cancel here means ending without the save, unlike szCancel of the same words, so that field is
// not used.
QString SaveRetryText(const KeptFileWords& words, const FileResult& result) {
    return QStringLiteral(
               "%1を保存できませんでした。\n%2\n\n"
               "「再試行」でもう一度保存します。「キャンセル」で保存せずに終了します。")
        .arg(words.szWhat, FileProblemText(result));
}

// Needs words with szFailed set, as PortPathsWords gives them.
QString SaveFailedText(const KeptFileWords& words, const FileResult& result) {
    return words.szFailed + QStringLiteral("\n") + FileProblemText(result);
}

QString PortPathNotSavedText(const FileResult& result) {
    return SaveFailedText(PortPathsWords(), result);
}

// What counts is whether a problem is present, not whether it has text: an empty string still adds
// its paragraph. The closing sentence is added even with neither, so this is meant for a start
// where at least one file failed.
QString FilesNotReadText(const std::optional<QString>& szSettingsProblem,
                         const std::optional<QString>& szListProblem) {
    QString szText;
    // The file's problem says what could not be read; the line after it, what follows.
    if (szSettingsProblem) {
        szText += QStringLiteral("%1\n設定は既定の値で動きます。\n\n").arg(*szSettingsProblem);
    }
    if (szListProblem) {
        szText += QStringLiteral("%1\nタイマーリストは空で始まります。\n\n").arg(*szListProblem);
    }
    return szText + QStringLiteral("読めなかったファイルは、終了するときにも書き換えません。");
}

}  // namespace pelkam
