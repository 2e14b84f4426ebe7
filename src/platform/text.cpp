// cp932 <-> UTF-8 through iconv, with the damaged-byte mapping, and character-boundary helpers.
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace pelkam {

namespace {

// U+F780..U+F7FF stand for the bytes 80..FF; U+F740..U+F77F only for the second byte of an
// unassigned pair, which may be below 80.
constexpr char32_t kRawBytePlane = 0xF700;

// One descriptor per direction and thread: iconv_open is far dearer than a conversion.
class Converter {
  public:
    Converter(const char* szTo, const char* szFrom) : m_cd(iconv_open(szTo, szFrom)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv has no ") + szFrom + " -> " + szTo);
        }
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t Get() {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

  private:
    iconv_t m_cd;
};

iconv_t FromCp932() {
    thread_local Converter conv("UTF-8", "CP932");
    return conv.Get();
}

iconv_t ToCp932() {
    thread_local Converter conv("CP932", "UTF-8");
    return conv.Get();
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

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

}  // namespace

bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsCp932TrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

std::size_t Cp932CharLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() >= 2 && IsCp932LeadByte(static_cast<unsigned char>(text[0])) &&
        IsCp932TrailByte(static_cast<unsigned char>(text[1]))) {
        return 2;
    }
    return 1;
}

std::string Cp932ToUtf8(std::string_view cp932) {
    if (IsAscii(cp932)) return std::string(cp932);
    std::string out;
    out.reserve(cp932.size() * 3 / 2 + 8);
    Convert(FromCp932(), cp932, out, [&](std::size_t nOffset) {
        // An unassigned pair stays a pair: were its second byte read as the start of the next
        // character, writing the text back could join the first byte with another one.
        std::size_t nLength = Cp932CharLength(cp932.substr(nOffset));
        for (std::size_t i = 0; i < nLength; ++i) {
            AppendUtf8(out, kRawBytePlane + static_cast<unsigned char>(cp932[nOffset + i]));
        }
        return nLength;
    });
    return out;
}

Cp932Text Utf8ToCp932(std::string_view utf8) {
    Cp932Text result;
    if (IsAscii(utf8)) {
        result.szBytes = std::string(utf8);
        return result;
    }
    result.szBytes.reserve(utf8.size());
    iconv_t cd = ToCp932();
    // The raw-byte code points are no characters to iconv: convert the runs between them.
    std::size_t nRunStart = 0;
    auto flush = [&](std::size_t nEnd) {
        std::string_view run = utf8.substr(nRunStart, nEnd - nRunStart);
        Convert(cd, run, result.szBytes, [&](std::size_t nOffset) {
            std::size_t nLen = Utf8SequenceLength(static_cast<unsigned char>(run[nOffset]));
            std::size_t nValid = 1;
            while (nValid < nLen && nOffset + nValid < run.size() &&
                   IsUtf8Continuation(static_cast<unsigned char>(run[nOffset + nValid]))) {
                ++nValid;
            }
            if (nValid < nLen) nValid = 1;  // broken sequence: give up one byte only
            result.szBytes += '?';
            if (result.nBadCount++ == 0) result.nFirstBad = nRunStart + nOffset;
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
        result.szBytes += static_cast<char>(nRaw);
        i += 3;
        nRunStart = i;
    }
    flush(utf8.size());
    return result;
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
