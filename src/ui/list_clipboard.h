// The timer list's rows as text on the clipboard: the list file's values, one row a line.
#pragma once

#include <QtCore/QString>
#include <vector>

#include "timer/list_model.h"

namespace pelkam {

// Those rows of the list, each as its value in the list file (FormatListRowText), one a line,
// each line ended by "\n".
QString ListRowsText(const ListModel& list, const std::vector<int>& rows);

// The rows of a text, whole or not at all. A line is a separator ("-" at its start, as in the
// list file) or a row of seven cells between six ","; blanks around it are dropped, as the list
// file drops them around a value, and blank lines are passed over. The comment is let in as the
// comment edit lets it in, and a row too long for the list file is cut as the file cuts it.
struct ClipboardRows {
    std::vector<ListCells> rows;  // empty when a line is neither
    int nBadLine = 0;             // the first line (from 1) that is neither; 0 when none is
};
ClipboardRows ReadClipboardRows(const QString& szText);

// What the band beside the list's "送信" says of a paste that took nothing: in a word there, and
// in its tooltip why and what a line must be.
struct PasteRefusal {
    QString szBand;
    QString szToolTip;
};
PasteRefusal PasteRefusedWords(const ClipboardRows& read);

}  // namespace pelkam
