// Japanese text: cp932 (Shift_JIS) bytes of the data files <-> UTF-8 inside the program, and
// searches and cuts that never split a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelkam {

// A byte that is no valid cp932 becomes the private-use code point U+F700 + byte (U+F780 to
// U+F7FF), so text read from a damaged file is written back unchanged by Utf8ToCp932. A first
// and second byte that form no assigned character stay together, both mapped so (the second
// byte may be 40..7F, U+F740 to U+F77F).
std::string Cp932ToUtf8(std::string_view cp932);
// The same, appended to out.
void AppendCp932ToUtf8(std::string& out, std::string_view cp932);

struct Cp932Text {
    std::string szBytes;
    // Characters cp932 cannot hold (and bytes that are no valid UTF-8) are written as '?' and
    // counted here; nFirstBad is the UTF-8 offset of the first of them.
    int nBadCount = 0;
    std::size_t nFirstBad = std::string_view::npos;
    bool IsExact() const { return nBadCount == 0; }
};
Cp932Text Utf8ToCp932(std::string_view utf8);
// Appends what Utf8ToCp932 gives to out; returns its nBadCount.
int AppendUtf8ToCp932(std::string& out, std::string_view utf8);

// Inline: the file readers ask for every byte.
inline bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
inline bool IsCp932TrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Byte length of the cp932 character at the start of text (1 or 2; 0 for an empty text).
inline std::size_t Cp932CharLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() >= 2 && IsCp932LeadByte(static_cast<unsigned char>(text[0])) &&
        IsCp932TrailByte(static_cast<unsigned char>(text[1]))) {
        return 2;
    }
    return 1;
}

// Whole-character substring searches: a match begins and ends on character boundaries, so
// "[A]" is not found inside "ゼA]" although the cp932 bytes of "ゼ" are 83 5B ("[").
std::size_t FindText(std::string_view utf8, std::string_view what, std::size_t nStart = 0);
inline bool ContainsText(std::string_view utf8, std::string_view what) {
    return FindText(utf8, what) != std::string_view::npos;
}
std::size_t FindCp932Text(std::string_view cp932, std::string_view what, std::size_t nStart = 0);

// The longest start of the cp932 text that has at most nMaxBytes bytes and ends on a character
// boundary.
std::string_view CutCp932(std::string_view cp932, std::size_t nMaxBytes);

// The UTF-8 text without its first nChars code points.
std::string_view DropUtf8Chars(std::string_view utf8, std::size_t nChars);

}  // namespace pelkam
