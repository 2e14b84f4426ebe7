// The row helpers of the list interface and the in-memory list.
#include "timer/list_model.h"

namespace pelkam {

// Implements row access on top of single-cell access, and a list that keeps a row's seven cells in
// one string with an end offset per cell. GetRow goes through the virtual ReadRow, so a subclass
// that overrides ReadRow serves both. In the in-memory list a cell begins where the one before it
// ends, so each write has to keep the text and the offsets in step. Row numbers out of range read
// as empty or unselected and are ignored by writes, except that InsertRow appends.
ListCells ListModel::GetRow(int nRow) const {
    ListCells cells;
    ReadRow(nRow, &cells);
    return cells;
}

void ListModel::ReadRow(int nRow, ListCells* pCells) const {
    for (int i = 0; i < kListColumns; ++i) (*pCells)[i] = GetCell(nRow, i);
}

void ListModel::SetRow(int nRow, const ListCells& cells) {
    for (int i = 0; i < kListColumns; ++i) SetCell(nRow, i, cells[i]);
}

namespace {

bool IsCell(int nRow, int nColumn, int nRows) {
    return nRow >= 0 && nRow < nRows && nColumn >= 0 && nColumn < kListColumns;
}

}  // namespace

std::string_view CMemoryListModel::Row::Cell(int nColumn) const {
    std::uint32_t nBegin = nColumn == 0 ? 0 : nEnds[nColumn - 1];
    return std::string_view(szCells).substr(nBegin, nEnds[nColumn] - nBegin);
}

std::string CMemoryListModel::GetCell(int nRow, int nColumn) const {
    if (!IsCell(nRow, nColumn, GetRowCount())) return {};
    return std::string(m_rows[nRow].Cell(nColumn));
}

void CMemoryListModel::SetCell(int nRow, int nColumn, const std::string& szText) {
    if (!IsCell(nRow, nColumn, GetRowCount())) return;
    Row& row = m_rows[nRow];
    std::uint32_t nBegin = nColumn == 0 ? 0 : row.nEnds[nColumn - 1];
    std::uint32_t nOld = row.nEnds[nColumn] - nBegin;
    row.szCells.replace(nBegin, nOld, szText);
    // The replaced cell and those after it move by the same difference. With cells "a" and "bc"
    // the ends are 1, 3; setting cell 0 to "xyz" makes them 3, 5. Subtracting nOld first cannot
    // wrap, since none of these ends is below it.
    for (int i = nColumn; i < kListColumns; ++i) {
        row.nEnds[i] = row.nEnds[i] - nOld + static_cast<std::uint32_t>(szText.size());
    }
}

void CMemoryListModel::ReadRow(int nRow, ListCells* pCells) const {
    for (int i = 0; i < kListColumns; ++i) {
        // A missing row clears the texts, so a reused *pCells does not keep those of the row read
        // before.
        if (nRow < 0 || nRow >= GetRowCount()) {
            (*pCells)[i].clear();
        } else {
            (*pCells)[i] = m_rows[nRow].Cell(i);
        }
    }
}

void CMemoryListModel::SetRow(int nRow, const ListCells& cells) {
    if (nRow < 0 || nRow >= GetRowCount()) return;
    Row& row = m_rows[nRow];
    std::size_t nLength = 0;
    for (const std::string& szCell : cells) nLength += szCell.size();
    row.szCells.clear();
    row.szCells.reserve(nLength);
    for (int i = 0; i < kListColumns; ++i) {
        row.szCells += cells[i];
        row.nEnds[i] = static_cast<std::uint32_t>(row.szCells.size());
    }
}

void CMemoryListModel::InsertRow(int nRow) {
    if (nRow < 0 || nRow > GetRowCount()) nRow = GetRowCount();
    m_rows.insert(m_rows.begin() + nRow, Row{});
}

void CMemoryListModel::RemoveRow(int nRow) {
    if (nRow >= 0 && nRow < GetRowCount()) m_rows.erase(m_rows.begin() + nRow);
}

bool CMemoryListModel::IsSelected(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() && m_rows[nRow].bSelected;
}

void CMemoryListModel::SetSelected(int nRow, bool bSelected) {
    if (nRow >= 0 && nRow < GetRowCount()) m_rows[nRow].bSelected = bSelected;
}

int FindNextSelected(const ListModel& list, int nStart) {
    // A start at or past the row count gives -1, so a caller may go on with i + 1 after the last
    // row.
    for (int i = nStart < 0 ? 0 : nStart; i < list.GetRowCount(); ++i) {
        if (list.IsSelected(i)) return i;
    }
    return -1;
}

}  // namespace pelkam
