// The ellipsis form of a list cell, with a measurer that counts pixels per character.
#include "ui/widgets/cell_ellipsis.h"

#include <gtest/gtest.h>

namespace pelkam {
namespace {

// Every code point measures nPerChar pixels; the tests pick texts whose widths they know.
TextMeasurer FixedWidth(int nPerChar, int* pnCalls = nullptr) {
    return [nPerChar, pnCalls](const std::string& sz) {
        if (pnCalls != nullptr) ++*pnCalls;
        int n = 0;
        for (unsigned char c : sz)
            if ((c & 0xC0) != 0x80) ++n;
        return n * nPerChar;
    };
}

// A measurer that gives the width of the whole text as the test dictates.
TextMeasurer Widths(int nFull, int nPerChar) {
    return [nFull, nPerChar](const std::string& sz) {
        if (sz.ends_with("...")) return static_cast<int>(sz.size()) * nPerChar;
        return nFull;
    };
}

TEST(FitCellText, TextOfTwelvePixelsLessThanColumnStaysWhole) {
    const CellText cell = FitCellText("abcdefgh", 100, Widths(88, 11));
    EXPECT_FALSE(cell.bEllipsis);
    EXPECT_EQ(cell.szText, "abcdefgh");
}

TEST(FitCellText, OnePixelMoreGetsEllipsisThatFitsColumnLessFive) {
    // 11 px per byte: "abcdefgh..." is 121 px, so characters go until 8 bytes (88 px) remain.
    const CellText cell = FitCellText("abcdefgh", 100, Widths(89, 11));
    EXPECT_TRUE(cell.bEllipsis);
    EXPECT_EQ(cell.szText, "abcde...");
}

TEST(FitCellText, DoubleByteCharacterIsRemovedWhole) {
    // 10 px per character: a 100-px column holds 9 characters with the ellipsis.
    const CellText cell = FitCellText("日本語のコメントです", 100, FixedWidth(10));
    EXPECT_TRUE(cell.bEllipsis);
    EXPECT_EQ(cell.szText, "日本語のコメ...");
}

TEST(FitCellText, FourByteCharacterIsRemovedWhole) {
    // 10 px a byte, 2 px a dot: "ab" and "..." fit in 40 px, the emoji's four bytes do not,
    // and a cut inside the emoji would.
    const CellText cell = FitCellText("ab😀cd", 45, [](const std::string& sz) {
        int n = 0;
        for (char c : sz) n += c == '.' ? 2 : 10;
        return n;
    });
    EXPECT_TRUE(cell.bEllipsis);
    EXPECT_EQ(cell.szText, "ab...");
}

TEST(FitCellText, ShortestFormIsFirstCharacterAndEllipsis) {
    for (const char* sz : {"日本", "ab", "日"}) {
        const CellText cell = FitCellText(sz, 10, FixedWidth(20));
        EXPECT_TRUE(cell.bEllipsis) << sz;
        EXPECT_EQ(cell.szText, std::string(sz).substr(0, sz[0] == 'a' ? 1 : 3) + "...") << sz;
    }
}

TEST(FitCellText, EmptyTextIsNotMeasured) {
    int nCalls = 0;
    const CellText cell = FitCellText("", 3, FixedWidth(10, &nCalls));
    EXPECT_EQ(nCalls, 0);
    EXPECT_FALSE(cell.bEllipsis);
}

// Characters of mixed widths, against the plain rule: one character less at a time from the end.
TEST(FitCellText, LongestFittingStartForEveryColumnWidth) {
    const TextMeasurer measure = [](const std::string& sz) {
        int n = 0;
        for (unsigned char c : sz) {
            if ((c & 0xC0) != 0x80) n += c == '.' ? 3 : c < 0x80 ? 7 : 12;
        }
        return n;
    };
    const std::string szText = "BS5 深夜映画 (再放送) 第12話";
    for (int w = 0; w <= 260; ++w) {
        std::string szWant = szText;
        if (measure(szText) > w - 12) {
            std::size_t p = szText.size();
            for (;;) {
                szWant = szText.substr(0, p) + "...";
                if (measure(szWant) <= w - 5) break;
                p = PrevCharStart(szText, p);
                if (p == 0) break;
            }
        }
        EXPECT_EQ(FitCellText(szText, w, measure).szText, szWant) << "width " << w;
    }
}

TEST(CutToCp932Bytes, KeepsWholeCharactersWithinTheLimit) {
    struct Case {
        std::string szText;
        int nMax;
        std::string szWant;
    } cases[] = {
        {"abc", 259, "abc"},
        {"日本", 3, "日"},     // the second character would need bytes 3 and 4
        {"ﾋﾞｸﾀｰ1", 3, "ﾋﾞｸ"},  // half-width katakana are one byte each
        {"｡ｶﾟﾟ", 4, "｡ｶﾟﾟ"},   // from U+FF61 to U+FF9F
        {"a😀b", 3, "a😀"},      // no cp932 form: counted as two bytes
        {"a😀b", 2, "a"},
        {"a日", 2, "a"},
        {std::string(300, 'x'), 259, std::string(259, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(CutToCp932Bytes(c.szText, c.nMax), c.szWant) << c.szText;
}

TEST(FitCellText, TextOf259BytesGetsEllipsisAfterWholeText) {
    // 129 double-byte characters and one single byte: 259 bytes of cp932.
    std::string sz;
    for (int i = 0; i < 129; ++i) sz += "全";
    sz += "x";
    ASSERT_EQ(CutToCp932Bytes(sz, kCellTextBytes), sz);
    std::string szFirst;
    const CellText cell = FitCellText(sz, 100, [&szFirst](const std::string& s) {
        if (szFirst.empty() && s.ends_with("...")) szFirst = s;
        return static_cast<int>(s.size());
    });
    EXPECT_EQ(szFirst, sz + "...");
    EXPECT_TRUE(cell.bEllipsis);
    EXPECT_LE(static_cast<int>(cell.szText.size()), 95);
    EXPECT_EQ(cell.szText.size() % 3, 0u);  // only whole three-byte characters before "..."
}

}  // namespace
}  // namespace pelkam
