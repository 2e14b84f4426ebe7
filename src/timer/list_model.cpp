// The row helpers of the list interface and the in-memory list.
#include "timer/list_model.h"

namespace pelkam {

ListCells ListModel::GetRow(int nRow) const {
    ListCells cells;
    for (int i = 0; i < kListColumns; ++i) cells[i] = GetCell(nRow, i);
    return cells;
}

void ListModel::SetRow(int nRow, const ListCells& cells) {
    for (int i = 0; i < kListColumns; ++i) SetCell(nRow, i, cells[i]);
}

namespace {

bool IsCell(int nRow, int nColumn, int nRows) {
    return nRow >= 0 && nRow < nRows && nColumn >= 0 && nColumn < kListColumns;
}

}  // namespace

std::string MemoryListModel::GetCell(int nRow, int nColumn) const {
    return IsCell(nRow, nColumn, GetRowCount()) ? m_rows[nRow].cells[nColumn] : std::string();
}

void MemoryListModel::SetCell(int nRow, int nColumn, const std::string& szText) {
    if (IsCell(nRow, nColumn, GetRowCount())) m_rows[nRow].cells[nColumn] = szText;
}

void MemoryListModel::InsertRow(int nRow) {
    if (nRow < 0 || nRow > GetRowCount()) nRow = GetRowCount();
    m_rows.insert(m_rows.begin() + nRow, Row{});
}

void MemoryListModel::RemoveRow(int nRow) {
    if (nRow >= 0 && nRow < GetRowCount()) m_rows.erase(m_rows.begin() + nRow);
}

bool MemoryListModel::IsSelected(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() && m_rows[nRow].bSelected;
}

void MemoryListModel::SetSelected(int nRow, bool bSelected) {
    if (nRow >= 0 && nRow < GetRowCount()) m_rows[nRow].bSelected = bSelected;
}

int FindNextSelected(const ListModel& list, int nStart) {
    for (int i = nStart < 0 ? 0 : nStart; i < list.GetRowCount(); ++i) {
        if (list.IsSelected(i)) return i;
    }
    return -1;
}

}  // namespace pelkam
