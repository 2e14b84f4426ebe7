// The timer list's rows as text: written for the clipboard, and read back from it whole or not
// at all.
#include "ui/list_clipboard.h"

#include <QtCore/QStringList>
#include <string_view>

#include "timer/list_file.h"
#include "timer/list_row.h"
#include "ui/widgets/comment_filter.h"

namespace pelkam {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBlanks(std::string_view sz) {
    while (!sz.empty() && IsBlank(sz.front())) sz.remove_prefix(1);
    while (!sz.empty() && IsBlank(sz.back())) sz.remove_suffix(1);
    return sz;
}

// A line that is a row of seven cells into *pCells; false for any other count of cells.
bool SplitSevenCells(std::string_view line, ListCells* pCells) {
    for (int nCell = 0; nCell < kListColumns; ++nCell) {
        const std::size_t nComma = line.find(',');
        const bool bLast = nCell == kListColumns - 1;
        if ((nComma == std::string_view::npos) != bLast) return false;
        (*pCells)[nCell] = line.substr(0, nComma);
        if (!bLast) line.remove_prefix(nComma + 1);
    }
    return true;
}

// A line that is no blank one into the row it gives; false when it is neither a row nor a
// separator.
bool ReadClipboardLine(std::string_view line, ListCells* pCells) {
    if (line.front() == '-') {
        *pCells = ListCells{kSeparatorCell};
        return true;
    }
    if (!SplitSevenCells(line, pCells)) return false;
    std::string& szComment = (*pCells)[kCommentColumn];
    szComment = FilterCommentText(QString::fromStdString(szComment)).toStdString();
    // What the file would keep of it, which is what the window would have after a restart.
    const std::string szValue = FormatListValue(*pCells);
    if (szValue.size() <= kListValueLimit) return true;
    ListCells cut;
    if (!ReadListValue(szValue, &cut)) return false;
    *pCells = cut;
    return true;
}

}  // namespace

QString ListRowsText(const ListModel& list, const std::vector<int>& rows) {
    std::string szText;
    for (int nRow : rows) (szText += FormatListRowText(list.GetRow(nRow))) += '\n';
    return QString::fromStdString(szText);
}

ClipboardRows ReadClipboardRows(const QString& szText) {
    ClipboardRows read;
    const std::string szUtf8 = szText.toStdString();
    std::string_view rest = szUtf8;
    for (int nLine = 1; !rest.empty(); ++nLine) {
        const std::size_t nEnd = rest.find('\n');
        const std::string_view line = TrimBlanks(rest.substr(0, nEnd));
        rest.remove_prefix(nEnd == std::string_view::npos ? rest.size() : nEnd + 1);
        if (line.empty()) continue;
        ListCells cells;
        if (!ReadClipboardLine(line, &cells)) {
            read.rows.clear();
            read.nBadLine = nLine;
            break;
        }
        read.rows.push_back(std::move(cells));
    }
    return read;
}

PasteRefusal PasteRefusedWords(const ClipboardRows& read) {
    const QString szRule =
        QStringLiteral("リストの行は7つの欄を「,」でつないだ1行、ｾﾊﾟﾚｰﾀは「-」で始まる1行です。");
    if (read.nBadLine == 0) {
        return {QStringLiteral("貼り付けられる行がありません"),
                QStringLiteral("クリップボードにリストの行がありません。") + szRule};
    }
    return {QStringLiteral("貼り付けできません: %1行目").arg(read.nBadLine),
            QStringLiteral("クリップボードの%1行目がリストの行でもｾﾊﾟﾚｰﾀでもないので、"
                           "何も貼り付けていません。")
                    .arg(read.nBadLine) +
                szRule};
}

}  // namespace pelkam
