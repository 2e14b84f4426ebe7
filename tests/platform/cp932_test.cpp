#include "platform/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

namespace pelkam {
namespace {

struct CodecCase {
    const char* szUtf8;
    const char* szCp932;
};

// Double-byte, half-width katakana, the full-width hyphen of the day patterns, and ASCII.
const CodecCase kCodecCases[] = {
    {"日－土", "\x93\xfa\x81\x7c\x93\x79"},
    {"ﾋﾞｸﾀｰ1[A]",
     "\xcb\xde\xb8\xc0\xb0"
     "1[A]"},
    {"３倍", "\x82\x52\x94\x7b"},
    {"ゼA]",
     "\x83\x5b"
     "A]"},
    {"a\\b~", "a\\b~"},
};

TEST(TextTest, ConvertsBothWays) {
    for (const CodecCase& c : kCodecCases) {
        EXPECT_EQ(Cp932ToUtf8(c.szCp932), c.szUtf8) << c.szUtf8;
        Cp932Text back = Utf8ToCp932(c.szUtf8);
        EXPECT_TRUE(back.IsExact()) << c.szUtf8;
        EXPECT_EQ(back.szBytes, c.szCp932) << c.szUtf8;
    }
}

TEST(TextTest, DamagedBytesRoundTripByteForByte) {
    // Stray bytes, a lead byte before a byte that cannot follow it, and a lead byte at the end.
    const std::string damaged =
        std::string("ok\x80\xa0\xfd\xfe\xff") + "\x81\x20" + "\x93\xfa" + "\xeb\x40" + "end\x82";
    std::string utf8 = Cp932ToUtf8(damaged);
    EXPECT_EQ(utf8.substr(0, 5), "ok\xef\x9e\x80");  // 0x80 -> U+F780
    Cp932Text back = Utf8ToCp932(utf8);
    EXPECT_TRUE(back.IsExact());
    EXPECT_EQ(back.szBytes, damaged);

    // 82 FA is no character, FA 52 is one: the pair must stay raw, or the 82 written back
    // would pair with whatever byte the character after it is written as.
    EXPECT_EQ(Cp932ToUtf8("\x82\xfa\x52"),
              "\xef\x9e\x82\xef\x9f\xba"
              "R");

    EXPECT_EQ(Cp932ToUtf8("\xeb\x40"), "\xef\x9f\xab\xef\x9d\x80");  // U+F7EB U+F740

    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(one)).szBytes, one) << b;
    }
}

// iconv converts a byte, a pair or a character the way it did the first time: the converter
// keeps what it learnt from iconv, and every result must still be iconv's own.
TEST(TextTest, EveryByteCharacterAndPairConvertsAsIconvConvertsIt) {
    iconv_t from = iconv_open("UTF-8", "CP932");
    iconv_t to = iconv_open("CP932", "UTF-8");
    ASSERT_NE(from, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(to, reinterpret_cast<iconv_t>(-1));
    // The whole input through iconv, or nothing when iconv stops on it.
    auto byIconv = [](iconv_t cd, const std::string& in) -> std::optional<std::string> {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* pIn = const_cast<char*>(in.data());
        std::size_t nIn = in.size();
        char out[16];
        char* pOut = out;
        std::size_t nOut = sizeof out;
        if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<std::size_t>(-1)) return {};
        return std::string(out, pOut);
    };
    int nMismatches = 0;
    for (int nLead = 0; nLead < 256; ++nLead) {
        for (int nTrail = -1; nTrail < 256; ++nTrail) {
            std::string in(1, static_cast<char>(nLead));
            if (nTrail >= 0) in += static_cast<char>(nTrail);
            std::string utf8 = Cp932ToUtf8(in);
            std::optional<std::string> expected = byIconv(from, in);
            // What iconv takes must come out as iconv gives it; what it refuses comes back.
            bool bOk = expected ? utf8 == *expected : Utf8ToCp932(utf8).szBytes == in;
            if (!bOk && ++nMismatches < 10) ADD_FAILURE() << std::hex << nLead << " " << nTrail;
        }
    }
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xF740 && cp <= 0xF7FF)) continue;
        std::string utf8;
        if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | (cp >> 12)),
                    static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        }
        Cp932Text cp932 = Utf8ToCp932("a" + utf8);
        std::optional<std::string> expected = byIconv(to, utf8);
        bool bOk = expected ? cp932.IsExact() && cp932.szBytes == "a" + *expected
                            : cp932.nBadCount == 1 && cp932.nFirstBad == 1 && cp932.szBytes == "a?";
        if (!bOk && ++nMismatches < 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
    }
    EXPECT_EQ(nMismatches, 0);
    iconv_close(from);
    iconv_close(to);
}

TEST(TextTest, CharactersCp932CannotHoldAreReported) {
    // "€" and "😀" have no cp932 form; a broken UTF-8 byte is reported the same way.
    Cp932Text t = Utf8ToCp932("ab€c😀d\xc3");
    EXPECT_FALSE(t.IsExact());
    EXPECT_EQ(t.nBadCount, 3);
    EXPECT_EQ(t.nFirstBad, 2u);
    EXPECT_EQ(t.szBytes, "ab?c?d?");
}

TEST(TextTest, SearchMatchesWholeCharactersOnly) {
    // In cp932 "ゼ" is 83 5B, so a byte search finds "[A]" in "ゼA]".
    const std::string cp932 = Utf8ToCp932("ゼA]").szBytes;
    ASSERT_NE(cp932.find("[A]"), std::string::npos);
    EXPECT_EQ(FindCp932Text(cp932, "[A]"), std::string::npos);
    EXPECT_FALSE(ContainsText("ゼA]", "[A]"));

    const std::string both = Utf8ToCp932("ゼA][A]").szBytes;
    EXPECT_EQ(FindCp932Text(both, "[A]"), 4u);
    EXPECT_EQ(FindText("ゼA][A]", "[A]"), 5u);
    // A lone second half never matches, nor does a first byte alone.
    EXPECT_EQ(FindCp932Text(cp932, "\x5b"), std::string::npos);
    EXPECT_EQ(FindCp932Text(cp932, "\x83"), std::string::npos);
    EXPECT_TRUE(ContainsText("月[毎][一週間後]", "一"));
    EXPECT_FALSE(ContainsText("\xe6\x97\xa5", "\x97\xa5"));
}

TEST(TextTest, CutNeverSplitsACharacter) {
    const std::string kJapanese = Utf8ToCp932("a日本").szBytes;  // 1 + 2 + 2 bytes
    const struct {
        std::string cp932;
        std::size_t nMax;
        std::size_t nLength;
    } cases[] = {
        {kJapanese, 0, 0},
        {kJapanese, 1, 1},
        {kJapanese, 2, 1},
        {kJapanese, 3, 3},
        {kJapanese, 4, 3},
        {kJapanese, 5, 5},
        {kJapanese, 9, 5},
        // 9F is the last first byte of the lower range, A0 a byte of its own.
        {"\x9f\x40z", 1, 0},
        {"\x9f\x40z", 2, 2},
        {"\xa0\x40z", 1, 1},
        // 7F cannot be a second byte: 81 stands alone, and 81 80 is a pair.
        {"\x81\x7fz", 1, 1},
        {"\x81\x7fz", 2, 2},
        {"\x81\x80z", 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutCp932(c.cp932, c.nMax).size(), c.nLength)
            << ::testing::PrintToString(c.cp932) << " " << c.nMax;
    }
}

TEST(TextTest, DropUtf8CharsCountsCodePoints) {
    EXPECT_EQ(DropUtf8Chars("BS5", 2), "5");
    EXPECT_EQ(DropUtf8Chars("ＢＳ15", 2), "15");
    EXPECT_EQ(DropUtf8Chars("B", 2), "");
}

}  // namespace
}  // namespace pelkam
