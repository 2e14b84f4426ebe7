// The timer list as the list file, the scheduler and the window see it: rows of seven cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelkam {

inline constexpr int kListColumns = 7;
// The cells of a row, in the order of the columns on the screen and of the texts in the file.
inline constexpr int kDayColumn = 0;      // "曜日": the day or pattern, "[毎]", the weeks ahead
inline constexpr int kStartColumn = 1;    // "開始"
inline constexpr int kEndColumn = 2;      // "終了"
inline constexpr int kChannelColumn = 3;  // "CH"
inline constexpr int kModeColumn = 4;     // "ﾓｰﾄﾞ": the tape mode
inline constexpr int kMakerColumn = 5;    // "ﾒｰｶ": the code variant and the A/B code
inline constexpr int kCommentColumn = 6;  // "ｺﾒﾝﾄ"
static_assert(kCommentColumn == kListColumns - 1, "every column has a name");
using ListCells = std::array<std::string, kListColumns>;  // UTF-8 texts

class ListModel {
  public:
    virtual ~ListModel() = default;
    virtual int GetRowCount() const = 0;
    virtual std::string GetCell(int nRow, int nColumn) const = 0;
    virtual void SetCell(int nRow, int nColumn, const std::string& szText) = 0;
    // Inserts an empty, unselected row before nRow (nRow == GetRowCount() appends).
    virtual void InsertRow(int nRow) = 0;
    virtual void RemoveRow(int nRow) = 0;
    virtual bool IsSelected(int nRow) const = 0;
    virtual void SetSelected(int nRow, bool bSelected) = 0;

    ListCells GetRow(int nRow) const;
    // The row into *pCells, whose texts keep their space for the next row. Cell by cell; a
    // list that keeps a row in one piece reads and writes it at once.
    virtual void ReadRow(int nRow, ListCells* pCells) const;
    virtual void SetRow(int nRow, const ListCells& cells);
};

// A plain in-memory list for tests and tools.
class CMemoryListModel : public ListModel {
  public:
    int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string GetCell(int nRow, int nColumn) const override;
    void SetCell(int nRow, int nColumn, const std::string& szText) override;
    void InsertRow(int nRow) override;
    void RemoveRow(int nRow) override;
    bool IsSelected(int nRow) const override;
    void SetSelected(int nRow, bool bSelected) override;
    void ReadRow(int nRow, ListCells* pCells) const override;
    void SetRow(int nRow, const ListCells& cells) override;

  private:
    // The seven cells one after the other in one text, so a row costs one allocation, and
    // growing or inserting moves a small record.
    struct Row {
        std::string szCells;
        std::array<std::uint32_t, kListColumns> nEnds{};  // where each cell ends in szCells
        bool bSelected = false;
        std::string_view Cell(int nColumn) const;
    };
    std::vector<Row> m_rows;
};

// The first selected row at or after nStart, or -1.
int FindNextSelected(const ListModel& list, int nStart);

}  // namespace pelkam
