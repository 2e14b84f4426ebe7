// The plan into a calendar file: the file dialog, the atomic save and its failure in words.
#include "ui/dialogs/calendar_export.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "platform/clock.h"
#include "platform/local_zone.h"
#include "timer/plan_calendar.h"
#include "ui/widgets/user_messages.h"

namespace pelkam {

namespace {

CalendarFileDialogFn& FileDialogHook() {
    static CalendarFileDialogFn fn;
    return fn;
}

CalendarMessageBoxFn& MessageBoxHook() {
    static CalendarMessageBoxFn fn;
    return fn;
}

QString AskForFile(QWidget* pParent, const QString& szSuggested) {
    if (FileDialogHook()) return FileDialogHook()(pParent, szSuggested);
    QFileDialog dlg(pParent, QStringLiteral("カレンダーに書き出す"), szSuggested,
                    QStringLiteral("iCalendar ファイル (*.ics)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without its extension still makes a file that calendars take for theirs.
    dlg.setDefaultSuffix(QStringLiteral("ics"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front();
}

void TellFailure(QWidget* pParent, const QString& szText) {
    if (MessageBoxHook()) return MessageBoxHook()(pParent, szText);
    QMessageBox::warning(pParent, QStringLiteral("ペルカム"), szText);
}

}  // namespace

void SetCalendarFileDialog(CalendarFileDialogFn fn) { FileDialogHook() = std::move(fn); }
void SetCalendarMessageBox(CalendarMessageBoxFn fn) { MessageBoxHook() = std::move(fn); }

QString DefaultCalendarPath() { return QDir::home().filePath(QStringLiteral("Pelkam.ics")); }

bool ExportPlanCalendar(QWidget* pParent, const RecordingPlan& plan, const ListModel& list,
                        QString* pszPath) {
    const QString szPath =
        AskForFile(pParent, pszPath->isEmpty() ? DefaultCalendarPath() : *pszPath);
    if (szPath.isEmpty()) return false;
    *pszPath = szPath;
    // The stamp is the moment the file is made, as a calendar expects of DTSTAMP.
    const std::string szText = PlanCalendarText(plan, list, GetClock().Now(), LocalZoneName());
    const FileResult r = SavePlanCalendar(QFile::encodeName(szPath).toStdString(), szText);
    if (!r.bOk) {
        TellFailure(pParent,
                    QStringLiteral("予定をカレンダーのファイルに書き出せませんでした。\n") +
                        FileProblemText(r));
        return false;
    }
    return true;
}

}  // namespace pelkam
