// The JSON writer of pelkam-code.
#include "tools/pelkam-code/json.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace pelkam::tools {

namespace {

// Length of the UTF-8 sequence at sz[i], or 0 when it is not a valid one (overlong forms,
// surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view sz, std::size_t i) {
    // char may be signed, so bytes are compared as unsigned values; otherwise those from 0x80 up
    // would be negative.
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(sz[k]); };
    std::uint8_t c = b(i);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the 0 at the end, as
    // do stray continuation bytes and those above 0xF4.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below within
    // sz.
    if (i + n > sz.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. E2 82 AC starts with 0x02, becomes 0x82 and ends
        // as 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, an overlong form, and ED A0
    // 80 gives the surrogate 0xD800.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

// What a byte stands for in a string: 0 copied as it is, 1 the start of a UTF-8 sequence to
// check, else the character after the backslash ('u' for \u00XX).
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> table{};
    // Must come before the short escapes, which overwrite some of these entries: \n ends up as
    // 'n', while 0x01 keeps 'u'.
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    for (int c = 0x80; c < 0x100; ++c) table[c] = 1;
    return table;
}();

}  // namespace

// Appends to out without clearing it, so the writer can quote straight into its growing text.
void AppendJsonQuoted(std::string& out, std::string_view sz) {
    out += '"';
    for (std::size_t i = 0; i < sz.size();) {
        // Most text needs nothing: copy it in runs.
        std::size_t nRun = i;
        while (nRun < sz.size() && kEscapes[static_cast<std::uint8_t>(sz[nRun])] == 0) ++nRun;
        out.append(sz.data() + i, nRun - i);
        i = nRun;
        if (i == sz.size()) break;
        char cEscape = kEscapes[static_cast<std::uint8_t>(sz[i])];
        if (cEscape == 1) {
            // An invalid sequence costs one byte at a time: in E2 82 41 the first two bytes become
            // one U+FFFD each and the 41 is then copied as "A".
            std::size_t n = Utf8SequenceLength(sz, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD for one stray byte
                ++i;
            } else {
                out.append(sz.data() + i, n);
                i += n;
            }
            // i is already past the sequence, so the increment at the end of the loop must be
            // skipped.
            continue;
        }
        if (cEscape == 'u') {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\u%04X", static_cast<std::uint8_t>(sz[i]));
            out += szEscape;
        } else {
            out += '\\';
            out += cEscape;
        }
        ++i;
    }
    out += '"';
}

std::string JsonQuote(std::string_view sz) {
    std::string szOut;
    // Enough for the quotes and a text without escapes; escapes make the string grow.
    szOut.reserve(sz.size() + 2);
    AppendJsonQuoted(szOut, sz);
    return szOut;
}

// Puts the comma before a key or value where one is due. In {"a":1,"b":2} the brace marks the
// object as still empty, key a clears the mark without a comma, 1 only uses up m_bAfterKey, and
// key b finds the mark gone and writes the comma.
void CJsonWriter::BeforeValue() {
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (m_nDepth > 0) {
        const std::uint64_t nBit = std::uint64_t{1} << (m_nDepth - 1);
        if (!(m_nFirst & nBit)) m_szText += ',';
        m_nFirst &= ~nBit;
    }
}

void CJsonWriter::Open(char c) {
    // Has to run before the depth grows, since the comma belongs to the surrounding container.
    BeforeValue();
    m_szText += c;
    // Bit m_nDepth, taken before the increment, is the one BeforeValue looks up as depth minus one
    // once inside.
    if (m_nDepth < 64) m_nFirst |= std::uint64_t{1} << m_nDepth;
    ++m_nDepth;
}

// No comma bookkeeping is needed here: Open has already cleared the parent's mark, so the next
// sibling gets its comma.
void CJsonWriter::Close(char c) {
    m_szText += c;
    if (m_nDepth > 0) --m_nDepth;
}

CJsonWriter& CJsonWriter::BeginObject() {
    Open('{');
    return *this;
}

CJsonWriter& CJsonWriter::EndObject() {
    Close('}');
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray() {
    Open('[');
    return *this;
}

CJsonWriter& CJsonWriter::EndArray() {
    Close(']');
    return *this;
}

CJsonWriter& CJsonWriter::Key(std::string_view szKey) {
    BeforeValue();
    AppendJsonQuoted(m_szText, szKey);
    m_szText += ':';
    // Set after BeforeValue has placed the comma for the whole pair, so that the value that
    // follows adds none.
    m_bAfterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::Int(long long n) {
    BeforeValue();
    // The longest long long has 20 characters with its sign, so to_chars always has room. It
    // writes no terminating zero, hence the append up to pEnd.
    char szDigits[24];
    auto [pEnd, ec] = std::to_chars(szDigits, szDigits + sizeof szDigits, n);
    m_szText.append(szDigits, pEnd);
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool b) {
    BeforeValue();
    m_szText += b ? "true" : "false";
    return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view sz) {
    BeforeValue();
    AppendJsonQuoted(m_szText, sz);
    return *this;
}

CJsonWriter& CJsonWriter::Null() {
    BeforeValue();
    m_szText += "null";
    return *this;
}

// The key is written in both cases, with null for a missing value.
CJsonWriter& CJsonWriter::OptionalInt(std::string_view szKey, const std::optional<int>& n) {
    return n ? Int(szKey, *n) : Null(szKey);
}

CJsonWriter& CJsonWriter::OptionalBool(std::string_view szKey, const std::optional<bool>& b) {
    return b ? Bool(szKey, *b) : Null(szKey);
}

}  // namespace pelkam::tools
