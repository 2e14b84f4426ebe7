// CHexCodeInput: a timer code given as hex text, taken piece by piece, that tells as soon as the
// text can no longer be a code, so decode reads no more of its input than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "timer/timer_code.h"

namespace pelkam::tools {

class CHexCodeInput {
  public:
    // A code is 580 digits; this leaves room for any spacing and line layout.
    static constexpr std::size_t kMaxInputBytes = 65536;

    // Takes the next piece of the text: hex digits in either case, each byte as two of them,
    // blanks and line ends anywhere. False when no more is wanted: the text has a character
    // that is neither, its bytes already differ from any code, or it went past kMaxInputBytes.
    // Surplus bytes after a whole code are still read (to count them) up to that bound.
    bool Feed(std::string_view szText);

    // After the last piece: true with the decoded code, or false with the earliest offset at
    // which the text goes wrong. The result is the same however the text was cut into pieces.
    bool Finish(DecodedTimerCode* pCode, TimerCodeError* pError) const;

  private:
    // True with *pError when the bytes so far break the code, whatever may follow them.
    bool BytesBreakCode(TimerCodeError* pError) const;

    std::vector<std::uint8_t> m_bytes;
    int m_nHighDigit = -1;  // the first digit of a byte still open
    std::size_t m_nInputBytes = 0;
    bool m_bStopped = false;
    bool m_bPastBound = false;
    TimerCodeError m_stop;  // why the text ended early (a character, the bound)
};

}  // namespace pelkam::tools
