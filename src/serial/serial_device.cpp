// Line format checks and their text.
#include "serial/serial_device.h"

#include <cstdio>

namespace pelkam {

bool BuildLineSettings(int nBaud, char cParity, int nDataBits, int nStopBits,
                       SerialLineSettings* pSettings) {
    char cLower =
        (cParity >= 'A' && cParity <= 'Z') ? static_cast<char>(cParity - 'A' + 'a') : cParity;
    bool bParityOk =
        cLower == 'n' || cLower == 'o' || cLower == 'e' || cLower == 'm' || cLower == 's';
    if (nBaud <= 0 || !bParityOk || nDataBits < 5 || nDataBits > 8 ||
        (nStopBits != 1 && nStopBits != 2))
        return false;
    SerialLineSettings s;
    s.nBaud = nBaud;
    s.cParity = cLower;
    s.nDataBits = nDataBits;
    s.nStopBits = nStopBits;
    s.bParityCheck = false;
    s.dtrControl = DtrControl::kDisable;
    s.rtsControl = RtsControl::kDisable;
    *pSettings = s;
    return true;
}

std::string FormatLineSettings(const SerialLineSettings& settings) {
    char szText[48];
    std::snprintf(szText, sizeof szText, "%d,%c,%d,%d", settings.nBaud, settings.cParity,
                  settings.nDataBits, settings.nStopBits);
    return szText;
}

}  // namespace pelkam
