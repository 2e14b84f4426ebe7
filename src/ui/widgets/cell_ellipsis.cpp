// How a list cell's text is cut to fit its column.
#include "ui/widgets/cell_ellipsis.h"

#include <algorithm>
#include <vector>

namespace pelkam {

namespace {

bool IsContinuationByte(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the code point starting at nPos and sets *pnNext past it; a malformed byte counts as
// one character of its own.
char32_t DecodeAt(const std::string& sz, std::size_t nPos, std::size_t* pnNext) {
    const auto b0 = static_cast<unsigned char>(sz[nPos]);
    int nExtra = 0;
    char32_t c = b0;
    if (b0 >= 0xF0) {
        nExtra = 3;
        c = b0 & 0x07;
    } else if (b0 >= 0xE0) {
        nExtra = 2;
        c = b0 & 0x0F;
    } else if (b0 >= 0xC0) {
        nExtra = 1;
        c = b0 & 0x1F;
    }
    std::size_t n = nPos + 1;
    for (int i = 0; i < nExtra && n < sz.size() && IsContinuationByte(sz[n]); ++i, ++n)
        c = (c << 6) | (static_cast<unsigned char>(sz[n]) & 0x3F);
    *pnNext = n;
    return c;
}

}  // namespace

int Cp932CharBytes(char32_t c) {
    if (c < 0x80) return 1;
    if (c >= 0xFF61 && c <= 0xFF9F) return 1;  // half-width katakana
    if (c >= 0xF780 && c <= 0xF7FF) return 1;  // a byte kept from a file that was not cp932
    return 2;
}

std::string CutToCp932Bytes(const std::string& szText, int nMaxBytes) {
    int nBytes = 0;
    std::size_t nPos = 0;
    while (nPos < szText.size()) {
        std::size_t nNext = 0;
        const int nChar = Cp932CharBytes(DecodeAt(szText, nPos, &nNext));
        if (nBytes + nChar > nMaxBytes) break;
        nBytes += nChar;
        nPos = nNext;
    }
    return szText.substr(0, nPos);
}

std::size_t PrevCharStart(const std::string& szText, std::size_t nPos) {
    if (nPos == 0) return 0;
    std::size_t n = nPos - 1;
    // At most three continuation bytes belong to one character.
    for (int i = 0; i < 3 && n > 0 && IsContinuationByte(szText[n]); ++i) --n;
    return n;
}

CellText FitCellText(const std::string& szText, int nWidth, const TextMeasurer& measure) {
    CellText result;
    if (szText.empty() || measure(szText) <= nWidth - 12) {
        result.szText = szText;
        return result;
    }
    result.bEllipsis = true;
    const auto fits = [&](std::size_t p) {
        result.szText = szText.substr(0, p) + "...";
        return measure(result.szText) <= nWidth - 5;
    };
    if (fits(szText.size())) return result;
    // Where the text may be cut: after each whole character but the last, in order. A longer
    // start never measures narrower, so the longest start that fits is found by halving instead
    // of measuring one character less each time (a long cell would take a hundred measurements).
    std::vector<std::size_t> cuts;
    for (std::size_t p = PrevCharStart(szText, szText.size()); p > 0; p = PrevCharStart(szText, p))
        cuts.push_back(p);
    if (cuts.empty()) return result;  // a single character: it and "..." is the shortest form
    std::reverse(cuts.begin(), cuts.end());
    std::size_t nLow = 0;  // cuts[0], the first character, is taken when nothing longer fits
    std::size_t nHigh = cuts.size() - 1;
    while (nLow < nHigh) {
        const std::size_t nMid = (nLow + nHigh + 1) / 2;
        if (fits(cuts[nMid])) {
            nLow = nMid;
        } else {
            nHigh = nMid - 1;
        }
    }
    result.szText = szText.substr(0, cuts[nLow]) + "...";
    return result;
}

}  // namespace pelkam
