// Hex text to timer code bytes, stopping at the first sign that the text is no code.
#include "tools/pelkam-code/hex_code_input.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace pelkam::tools {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PastBoundText() {
    return "the input goes on past " + std::to_string(CHexCodeInput::kMaxInputBytes) + " bytes";
}

}  // namespace

bool CHexCodeInput::Feed(std::string_view szText) {
    if (m_bStopped) return false;
    for (char c : szText) {
        if (m_nInputBytes == kMaxInputBytes) {
            m_stop.nOffset = static_cast<int>(m_bytes.size());
            m_stop.szMessage = PastBoundText();
            m_bStopped = m_bPastBound = true;
            break;
        }
        ++m_nInputBytes;
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        const int nDigit = HexDigit(c);
        if (nDigit < 0) {
            char sz[80];
            std::snprintf(sz, sizeof sz, "character 0x%02X is not a hexadecimal digit",
                          static_cast<unsigned char>(c));
            m_stop.nOffset = static_cast<int>(m_bytes.size());
            m_stop.szMessage = sz;
            m_bStopped = true;
            break;
        }
        if (m_nHighDigit < 0) {
            m_nHighDigit = nDigit;
        } else {
            m_bytes.push_back(static_cast<std::uint8_t>(m_nHighDigit * 16 + nDigit));
            m_nHighDigit = -1;
        }
    }
    // Bytes past the code's end are counted on; a wrong byte inside it ends the reading.
    TimerCodeError error;
    if (BytesBreakCode(&error) && error.nOffset < kTimerCodeLength) m_bStopped = true;
    return !m_bStopped;
}

bool CHexCodeInput::BytesBreakCode(TimerCodeError* pError) const {
    // The decoder reads front to back and fails at the first wrong byte; when it fails short of
    // the end, the bytes after that point cannot mend it. Failing at the end only says the code
    // is not complete yet.
    return !DecodeTimerCode(m_bytes.data(), m_bytes.size(), nullptr, pError) &&
           pError->nOffset < static_cast<int>(m_bytes.size());
}

bool CHexCodeInput::Finish(DecodedTimerCode* pCode, TimerCodeError* pError) const {
    if (BytesBreakCode(pError)) {
        // The surplus bytes were counted only up to the bound.
        if (m_bPastBound) pError->szMessage += "; " + PastBoundText();
        return false;
    }
    if (m_bStopped) {
        *pError = m_stop;
        return false;
    }
    if (m_nHighDigit >= 0) {
        pError->nOffset = static_cast<int>(m_bytes.size());
        pError->szMessage = "the text ends in the middle of a byte";
        return false;
    }
    return DecodeTimerCode(m_bytes.data(), m_bytes.size(), pCode, pError);
}

}  // namespace pelkam::tools
