// The JSON writer of pelkam-code.
#include "tools/pelkam-code/json.h"

#include <cstdint>
#include <cstdio>

namespace pelkam::tools {

namespace {

// Length of the UTF-8 sequence at sz[i], or 0 when it is not a valid one (overlong forms,
// surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view sz, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(sz[k]); };
    std::uint8_t c = b(i);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) return 1;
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
    if (i + n > sz.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

}  // namespace

std::string JsonQuote(std::string_view sz) {
    std::string szOut;
    szOut.reserve(sz.size() + 2);
    szOut += '"';
    for (std::size_t i = 0; i < sz.size();) {
        unsigned char c = static_cast<unsigned char>(sz[i]);
        switch (c) {
            case '"':
                szOut += "\\\"";
                ++i;
                continue;
            case '\\':
                szOut += "\\\\";
                ++i;
                continue;
            case '\b':
                szOut += "\\b";
                ++i;
                continue;
            case '\f':
                szOut += "\\f";
                ++i;
                continue;
            case '\n':
                szOut += "\\n";
                ++i;
                continue;
            case '\r':
                szOut += "\\r";
                ++i;
                continue;
            case '\t':
                szOut += "\\t";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\u%04X", c);
            szOut += szEscape;
            ++i;
            continue;
        }
        std::size_t n = Utf8SequenceLength(sz, i);
        if (n == 0) {
            szOut += "\xEF\xBF\xBD";  // U+FFFD for one stray byte
            ++i;
        } else {
            szOut.append(sz.substr(i, n));
            i += n;
        }
    }
    szOut += '"';
    return szOut;
}

void CJsonWriter::BeforeValue() {
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (!m_bFirst.empty()) {
        if (!m_bFirst.back()) m_szText += ',';
        m_bFirst.back() = false;
    }
}

CJsonWriter& CJsonWriter::BeginObject() {
    BeforeValue();
    m_szText += '{';
    m_bFirst.push_back(true);
    return *this;
}

CJsonWriter& CJsonWriter::EndObject() {
    m_szText += '}';
    if (!m_bFirst.empty()) m_bFirst.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray() {
    BeforeValue();
    m_szText += '[';
    m_bFirst.push_back(true);
    return *this;
}

CJsonWriter& CJsonWriter::EndArray() {
    m_szText += ']';
    if (!m_bFirst.empty()) m_bFirst.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::Key(std::string_view szKey) {
    BeforeValue();
    m_szText += JsonQuote(szKey);
    m_szText += ':';
    m_bAfterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::Int(long long n) {
    BeforeValue();
    m_szText += std::to_string(n);
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool b) {
    BeforeValue();
    m_szText += b ? "true" : "false";
    return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view sz) {
    BeforeValue();
    m_szText += JsonQuote(sz);
    return *this;
}

CJsonWriter& CJsonWriter::Null() {
    BeforeValue();
    m_szText += "null";
    return *this;
}

CJsonWriter& CJsonWriter::OptionalInt(std::string_view szKey, const std::optional<int>& n) {
    return n ? Int(szKey, *n) : Null(szKey);
}

CJsonWriter& CJsonWriter::OptionalBool(std::string_view szKey, const std::optional<bool>& b) {
    return b ? Bool(szKey, *b) : Null(szKey);
}

}  // namespace pelkam::tools
