// cp932 <-> UTF-8 as iconv converts it (through tables filled from iconv), with the damaged-byte
// mapping, and character-boundary helpers.
#include "platform/cp932.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace pelkam {

namespace {

// U+F780..U+F7FF stand for the bytes 80..FF; U+F740..U+F77F only for the second byte of an
// unassigned pair, which may be below 80.
constexpr char32_t kRawBytePlane = 0xF700;

// One descriptor per direction and thread: iconv_open is far dearer than a conversion.
class CConverter {
  public:
    CConverter(const char* szTo, const char* szFrom) : m_hIconv(iconv_open(szTo, szFrom)) {
        if (m_hIconv == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv has no ") + szFrom + " -> " + szTo);
        }
    }
    ~CConverter() { iconv_close(m_hIconv); }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;
    iconv_t Get() {
        iconv(m_hIconv, nullptr, nullptr, nullptr, nullptr);
        return m_hIconv;
    }

  private:
    iconv_t m_hIconv;
};

iconv_t FromCp932() {
    thread_local CConverter conv("UTF-8", "CP932");
    return conv.Get();
}

iconv_t ToCp932() {
    thread_local CConverter conv("CP932", "UTF-8");
    return conv.Get();
}

std::size_t AsciiRunLength(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) ++n;
    return n;
}

bool IsAscii(std::string_view text) { return AsciiRunLength(text) == text.size(); }

// The UTF-8 bytes of a BMP code point into p (room for 3); gives how many.
std::size_t EncodeUtf8(char32_t cp, char* p) {
    if (cp < 0x80) {
        p[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        p[0] = static_cast<char>(0xC0 | (cp >> 6));
        p[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    p[0] = static_cast<char>(0xE0 | (cp >> 12));
    p[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    p[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

void AppendUtf8(std::string& out, char32_t cp) {
    char bytes[3];
    out.append(bytes, EncodeUtf8(cp, bytes));
}

// Bytes for a text, gathered in a small buffer and appended in runs: growing the string a
// character at a time cost more than the conversion itself.
class CByteSink {
  public:
    explicit CByteSink(std::string& out) : m_out(out) {}
    ~CByteSink() { Flush(); }
    CByteSink(const CByteSink&) = delete;
    CByteSink& operator=(const CByteSink&) = delete;
    void Put(const char* p, std::size_t n) {
        if (n > sizeof m_buffer - m_n) {
            Flush();
            if (n > sizeof m_buffer) {
                m_out.append(p, n);
                return;
            }
        }
        std::memcpy(m_buffer + m_n, p, n);
        m_n += n;
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }
    void Put(char c) { Put(&c, 1); }
    void PutUtf8(char32_t cp) {
        if (sizeof m_buffer - m_n < 3) Flush();
        m_n += EncodeUtf8(cp, m_buffer + m_n);
    }
    // Drops what is not yet appended; the caller cuts the string back itself.
    void Discard() { m_n = 0; }

  private:
    void Flush() {
        m_out.append(m_buffer, m_n);
        m_n = 0;
    }
    std::string& m_out;
    char m_buffer[256];
    std::size_t m_n = 0;
};

// Length of the UTF-8 sequence that starts with c as its lead byte says; 1 for a stray byte.
std::size_t Utf8SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The raw byte that a U+F780..U+F7FF sequence at the start of text stands for, or -1.
int RawByteAt(std::string_view text) {
    if (text.size() < 3) return -1;
    auto b0 = static_cast<unsigned char>(text[0]);
    auto b1 = static_cast<unsigned char>(text[1]);
    auto b2 = static_cast<unsigned char>(text[2]);
    if (b0 != 0xEF || b1 < 0x9D || b1 > 0x9F || !IsUtf8Continuation(b2)) return -1;
    char32_t cp = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    return static_cast<int>(cp - kRawBytePlane);  // 0x40..0xFF by construction
}

// Each byte as its private-use code point, so it is written back as it was.
void AppendRawBytes(std::string& out, std::string_view bytes) {
    for (unsigned char c : bytes) AppendUtf8(out, kRawBytePlane + c);
}

// Runs iconv over the whole input; pOnError handles the bytes at the failing position and
// returns how many input bytes it consumed.
template <typename OnError>
void Convert(iconv_t cd, std::string_view in, std::string& out, OnError onError) {
    char* pIn = const_cast<char*>(in.data());
    std::size_t nInLeft = in.size();
    char buffer[4096];
    while (nInLeft > 0) {
        char* pOut = buffer;
        std::size_t nOutLeft = sizeof buffer;
        std::size_t r = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
        int nErr = errno;
        out.append(buffer, pOut - buffer);
        if (r != static_cast<std::size_t>(-1)) break;
        if (nErr == E2BIG) continue;
        std::size_t nOffset = in.size() - nInLeft;
        std::size_t nUsed = onError(nOffset);
        pIn += nUsed;
        nInLeft -= nUsed;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

// One iconv call over a short input: 0 when all of it was converted, else the errno; *pnUsed
// is how many input bytes it took.
int ConvertOnce(iconv_t cd, std::string_view in, std::string* pszOut, std::size_t* pnUsed) {
    char* pIn = const_cast<char*>(in.data());
    std::size_t nInLeft = in.size();
    char buffer[16];
    char* pOut = buffer;
    std::size_t nOutLeft = sizeof buffer;
    std::size_t r = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
    int nErr = r == static_cast<std::size_t>(-1) ? errno : 0;
    pszOut->assign(buffer, pOut - buffer);
    *pnUsed = in.size() - nInLeft;
    return nErr;
}

// The code point of a UTF-8 text that is exactly one well-formed character of the BMP, or -1.
long OneBmpCodePoint(std::string_view utf8) {
    if (utf8.empty()) return -1;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    if (utf8.size() == 1) return b(0) < 0x80 ? b(0) : -1;
    if (utf8.size() == 2 && b(0) >= 0xC2 && b(0) <= 0xDF && IsUtf8Continuation(b(1))) {
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    }
    if (utf8.size() != 3 || b(0) < 0xE0 || b(0) > 0xEF || !IsUtf8Continuation(b(1)) ||
        !IsUtf8Continuation(b(2))) {
        return -1;
    }
    long cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) ? -1 : cp;
}

// What iconv makes of each cp932 byte, byte pair and BMP character, asked of iconv itself the
// first time one is met, so that a text converts without an iconv call. Whatever iconv does
// that these tables cannot say (kAskIconv) sends the whole text through iconv, so the result
// is always iconv's.
class CCp932Tables {
  public:
    static constexpr char32_t kInvalid = 0xFFFFFFFF;  // iconv stops here: a damaged byte
    static constexpr char32_t kLead = 0xFFFFFFFE;     // the first byte of a pair
    static constexpr char32_t kAskIconv = 0xFFFFFFFD;
    // Encode(): 0x100 | byte, lead << 8 | trail, or one of these.
    static constexpr std::uint16_t kNotHeld = 1;
    static constexpr std::uint16_t kEncodeAskIconv = 2;

    static CCp932Tables& Get() {
        thread_local CCp932Tables tables;
        return tables;
    }

    // Whether ASCII stays itself both ways; without that no table is used.
    bool IsUsable() const { return m_bUsable; }

    char32_t Single(unsigned char c) {
        char32_t& cp = m_single[c - 0x80];
        if (cp == 0) cp = Decode(std::string_view(reinterpret_cast<char*>(&c), 1), true);
        return cp;
    }

    char32_t Pair(unsigned char cLead, unsigned char cTrail) {
        auto& pTable = m_pairs[cLead - 0x80];
        if (!pTable) {
            pTable = std::make_unique<std::array<char32_t, 256>>();
            for (int t = 0; t < 256; ++t) {
                const char pair[2] = {static_cast<char>(cLead), static_cast<char>(t)};
                (*pTable)[t] = Decode(std::string_view(pair, 2), false);
            }
        }
        return (*pTable)[cTrail];
    }

    std::uint16_t Encode(char32_t cp) {
        if (!m_pEncode) m_pEncode = std::make_unique<std::uint16_t[]>(0x10000);
        std::uint16_t& n = m_pEncode[cp];
        if (n == 0) n = EncodeByIconv(cp);
        return n;
    }

  private:
    CCp932Tables() {
        std::string out;
        std::size_t nUsed = 0;
        for (int c = 0; c < 0x80 && m_bUsable; ++c) {
            const char ch = static_cast<char>(c);
            m_bUsable = ConvertOnce(FromCp932(), std::string_view(&ch, 1), &out, &nUsed) == 0 &&
                        out == std::string_view(&ch, 1) &&
                        ConvertOnce(ToCp932(), std::string_view(&ch, 1), &out, &nUsed) == 0 &&
                        out == std::string_view(&ch, 1);
        }
    }

    static char32_t Decode(std::string_view in, bool bSingle) {
        std::string out;
        std::size_t nUsed = 0;
        int nErr = ConvertOnce(FromCp932(), in, &out, &nUsed);
        if (nErr == 0) {
            long cp = OneBmpCodePoint(out);
            return cp < 0 ? kAskIconv : static_cast<char32_t>(cp);
        }
        if (nErr == EILSEQ && nUsed == 0 && out.empty()) return kInvalid;
        if (bSingle && nErr == EINVAL && nUsed == 0 && out.empty()) return kLead;
        return kAskIconv;
    }

    static std::uint16_t EncodeByIconv(char32_t cp) {
        std::string utf8, out;
        AppendUtf8(utf8, cp);
        std::size_t nUsed = 0;
        int nErr = ConvertOnce(ToCp932(), utf8, &out, &nUsed);
        if (nErr == EILSEQ && nUsed == 0 && out.empty()) return kNotHeld;
        if (nErr != 0) return kEncodeAskIconv;
        if (out.size() == 1) return 0x100 | static_cast<unsigned char>(out[0]);
        if (out.size() == 2 && static_cast<unsigned char>(out[0]) >= 0x81) {
            return static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                              static_cast<unsigned char>(out[1]));
        }
        return kEncodeAskIconv;
    }

    bool m_bUsable = true;
    std::array<char32_t, 128> m_single{};
    std::array<std::unique_ptr<std::array<char32_t, 256>>, 128> m_pairs;
    std::unique_ptr<std::uint16_t[]> m_pEncode;
};

// Cp932ToUtf8 by the tables; false when the text needs iconv.
bool Cp932ToUtf8ByTables(std::string_view cp932, CByteSink& out) {
    CCp932Tables& tables = CCp932Tables::Get();
    if (!tables.IsUsable()) return false;
    for (std::size_t i = 0; i < cp932.size();) {
        auto c = static_cast<unsigned char>(cp932[i]);
        if (c < 0x80) {
            std::size_t nRun = AsciiRunLength(cp932.substr(i));
            out.Put(cp932.substr(i, nRun));
            i += nRun;
            continue;
        }
        char32_t cp = tables.Single(c);
        std::size_t nUsed = 1;
        if (cp == CCp932Tables::kLead) {
            // A first byte at the very end is incomplete, which iconv treats as damaged too.
            cp = i + 1 == cp932.size() ? CCp932Tables::kInvalid
                                       : tables.Pair(c, static_cast<unsigned char>(cp932[i + 1]));
            nUsed = 2;
        }
        if (cp == CCp932Tables::kAskIconv) return false;
        if (cp == CCp932Tables::kInvalid) {
            nUsed = Cp932CharLength(cp932.substr(i));
            for (std::size_t k = 0; k < nUsed; ++k) {
                out.PutUtf8(kRawBytePlane + static_cast<unsigned char>(cp932[i + k]));
            }
        } else {
            out.PutUtf8(cp);
        }
        i += nUsed;
    }
    return true;
}

// Where a conversion to cp932 goes: appended to a text, with what cp932 cannot hold counted.
struct Cp932Out {
    std::string& out;
    int nBadCount = 0;
    std::size_t nFirstBad = std::string_view::npos;  // from the start of the UTF-8 text
    void Bad(std::size_t nAt) {
        if (nBadCount++ == 0) nFirstBad = nAt;
    }
};

// Utf8ToCp932 by the tables; false when the text needs iconv.
bool Utf8ToCp932ByTables(std::string_view utf8, Cp932Out& result) {
    CCp932Tables& tables = CCp932Tables::Get();
    if (!tables.IsUsable()) return false;
    CByteSink out(result.out);
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            std::size_t nRun = AsciiRunLength(utf8.substr(i));
            out.Put(utf8.substr(i, nRun));
            i += nRun;
            continue;
        }
        if (int nRaw = c == 0xEF ? RawByteAt(utf8.substr(i)) : -1; nRaw >= 0) {
            out.Put(static_cast<char>(nRaw));
            i += 3;
            continue;
        }
        std::size_t nLength = Utf8SequenceLength(c);
        long cp = nLength <= 3 ? OneBmpCodePoint(utf8.substr(i, nLength)) : -1;
        std::uint16_t n =
            cp < 0 ? CCp932Tables::kEncodeAskIconv : tables.Encode(static_cast<char32_t>(cp));
        if (n == CCp932Tables::kEncodeAskIconv) {
            out.Discard();
            return false;
        }
        if (n == CCp932Tables::kNotHeld) {
            out.Put('?');
            result.Bad(i);
        } else if (n < 0x200) {
            out.Put(static_cast<char>(n & 0xFF));
        } else {
            const char pair[2] = {static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
            out.Put(pair, 2);
        }
        i += nLength;
    }
    return true;
}

void AppendCp932(std::string_view utf8, Cp932Out& result) {
    if (IsAscii(utf8)) {
        result.out.append(utf8);
        return;
    }
    const std::size_t nStart = result.out.size();
    if (Utf8ToCp932ByTables(utf8, result)) return;
    result.out.resize(nStart);
    result.nBadCount = 0;
    result.nFirstBad = std::string_view::npos;
    iconv_t cd = ToCp932();
    // The raw-byte code points are no characters to iconv: convert the runs between them.
    std::size_t nRunStart = 0;
    auto flush = [&](std::size_t nEnd) {
        std::string_view run = utf8.substr(nRunStart, nEnd - nRunStart);
        Convert(cd, run, result.out, [&](std::size_t nOffset) {
            std::size_t nLen = Utf8SequenceLength(static_cast<unsigned char>(run[nOffset]));
            std::size_t nValid = 1;
            while (nValid < nLen && nOffset + nValid < run.size() &&
                   IsUtf8Continuation(static_cast<unsigned char>(run[nOffset + nValid]))) {
                ++nValid;
            }
            if (nValid < nLen) nValid = 1;  // broken sequence: give up one byte only
            result.out += '?';
            result.Bad(nRunStart + nOffset);
            return nValid;
        });
    };
    for (std::size_t i = 0; i < utf8.size();) {
        int nRaw = static_cast<unsigned char>(utf8[i]) == 0xEF ? RawByteAt(utf8.substr(i)) : -1;
        if (nRaw < 0) {
            ++i;
            continue;
        }
        flush(i);
        result.out += static_cast<char>(nRaw);
        i += 3;
        nRunStart = i;
    }
    flush(utf8.size());
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    AppendCp932ToUtf8(out, cp932);
    return out;
}

void AppendCp932ToUtf8(std::string& out, std::string_view cp932) {
    if (IsAscii(cp932)) {
        out.append(cp932);
        return;
    }
    const std::size_t nStart = out.size();
    {
        CByteSink sink(out);
        if (Cp932ToUtf8ByTables(cp932, sink)) return;
        sink.Discard();
    }
    out.resize(nStart);
    Convert(FromCp932(), cp932, out, [&](std::size_t nOffset) {
        // An unassigned pair stays a pair: were its second byte read as the start of the next
        // character, writing the text back could join the first byte with another one.
        std::size_t nLength = Cp932CharLength(cp932.substr(nOffset));
        AppendRawBytes(out, cp932.substr(nOffset, nLength));
        return nLength;
    });
}

Cp932Text Utf8ToCp932(std::string_view utf8) {
    Cp932Text result;
    // cp932 never takes more bytes than UTF-8; short texts fit in the string itself.
    if (utf8.size() > 15) result.szBytes.reserve(utf8.size());
    Cp932Out out{result.szBytes};
    AppendCp932(utf8, out);
    result.nBadCount = out.nBadCount;
    result.nFirstBad = out.nFirstBad;
    return result;
}

int AppendUtf8ToCp932(std::string& out, std::string_view utf8) {
    Cp932Out result{out};
    AppendCp932(utf8, result);
    return result.nBadCount;
}

std::size_t FindText(std::string_view utf8, std::string_view what, std::size_t nStart) {
    for (std::size_t nPos = utf8.find(what, nStart); nPos != std::string_view::npos;
         nPos = utf8.find(what, nPos + 1)) {
        std::size_t nEnd = nPos + what.size();
        bool bStartOk =
            nPos >= utf8.size() || !IsUtf8Continuation(static_cast<unsigned char>(utf8[nPos]));
        bool bEndOk =
            nEnd >= utf8.size() || !IsUtf8Continuation(static_cast<unsigned char>(utf8[nEnd]));
        if (bStartOk && bEndOk) return nPos;
    }
    return std::string_view::npos;
}

std::size_t FindCp932Text(std::string_view cp932, std::string_view what, std::size_t nStart) {
    for (std::size_t i = 0; i <= cp932.size();) {
        if (i >= nStart && cp932.compare(i, what.size(), what) == 0 &&
            i + what.size() <= cp932.size()) {
            // The match must also end where a character ends.
            std::size_t j = i;
            while (j < i + what.size()) j += Cp932CharLength(cp932.substr(j));
            if (j == i + what.size()) return i;
        }
        if (i == cp932.size()) break;
        i += Cp932CharLength(cp932.substr(i));
    }
    return std::string_view::npos;
}

std::string_view CutCp932(std::string_view cp932, std::size_t nMaxBytes) {
    if (cp932.size() <= nMaxBytes) return cp932;
    std::size_t i = 0;
    while (i < cp932.size()) {
        std::size_t n = Cp932CharLength(cp932.substr(i));
        if (i + n > nMaxBytes) break;
        i += n;
    }
    return cp932.substr(0, i);
}

std::string_view DropUtf8Chars(std::string_view utf8, std::size_t nChars) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < nChars && i < utf8.size(); ++n) {
        ++i;
        while (i < utf8.size() && IsUtf8Continuation(static_cast<unsigned char>(utf8[i]))) ++i;
    }
    return utf8.substr(i);
}

}  // namespace pelkam
