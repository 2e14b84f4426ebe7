// The plan written into a calendar file the user chooses: the file dialog, the atomic save, and
// a failure told in a box.
#pragma once

#include <QtCore/QString>
#include <functional>

class QWidget;

namespace pelkam {

class ListModel;
struct RecordingPlan;

// Asks over pParent for the file to write, offering szSuggested; an empty name when the user
// cancelled. Tests replace it to answer without a person.
using CalendarFileDialogFn = std::function<QString(QWidget* pParent, const QString& szSuggested)>;
void SetCalendarFileDialog(CalendarFileDialogFn fn);
// Shows a failed write over pParent. Tests replace it to read the text.
using CalendarMessageBoxFn = std::function<void(QWidget* pParent, const QString& szText)>;
void SetCalendarMessageBox(CalendarMessageBoxFn fn);

// The file the export offers when none was chosen before: Pelkam.ics in the home folder.
QString DefaultCalendarPath();

// Asks for an .ics file (offering *pszPath, or DefaultCalendarPath when it is empty) and writes
// the plan of list into it as an iCalendar file, stamped with the clock's moment; the file is
// replaced whole or not at all, and a failure is told. *pszPath becomes the file chosen, to be
// offered again. True when the file was written.
bool ExportPlanCalendar(QWidget* pParent, const RecordingPlan& plan, const ListModel& list,
                        QString* pszPath);

}  // namespace pelkam
