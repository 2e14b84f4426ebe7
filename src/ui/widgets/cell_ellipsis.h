// How a list cell's text is cut to fit its column: the ellipsis form, built by whole characters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace pelkam {

// Pixel width of a UTF-8 text in the list's font.
using TextMeasurer = std::function<int(const std::string&)>;

// A cell is fetched into a buffer of 260 bytes of cp932: at most 259 bytes of text.
inline constexpr int kCellTextBytes = 259;

// Bytes that one code point takes in cp932 (1 or 2); a code point that cp932 cannot hold
// counts 2, the most any character can take there.
int Cp932CharBytes(char32_t c);

// The longest prefix of a UTF-8 text, ending on a whole character, whose cp932 form has at most
// nMaxBytes bytes.
std::string CutToCp932Bytes(const std::string& szText, int nMaxBytes);

// Start of the character before byte offset nPos of a UTF-8 text (0 stays 0).
std::size_t PrevCharStart(const std::string& szText, std::size_t nPos);

struct CellText {
    std::string szText;
    bool bEllipsis = false;  // drawn left-aligned with no right margin
};

// The text drawn in a column of nWidth pixels: unchanged while it is no wider than nWidth - 12;
// otherwise the ellipsis form: the longest start of whole characters that measures at most
// nWidth - 5 together with "...", but never shorter than the first character and "...".
CellText FitCellText(const std::string& szText, int nWidth, const TextMeasurer& measure);

}  // namespace pelkam
