// Line format checks and the COMn -> device path rule.
#include "platform/serial_device.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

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

bool SystemSerialPortsOff() {
    const char* szOff = std::getenv("PELKAM_NO_SYSTEM_PORTS");
    return szOff && *szOff && std::string_view(szOff) != "0";
}

std::string ResolveSerialPortPath(int nPort, const std::map<int, std::string>& ports) {
    std::string szVar = "PELKAM_COM" + std::to_string(nPort);
    if (const char* szEnv = std::getenv(szVar.c_str()); szEnv && *szEnv) return szEnv;
    if (auto it = ports.find(nPort); it != ports.end() && !it->second.empty()) return it->second;
    if (nPort < 1 || SystemSerialPortsOff()) return {};
    return "/dev/ttyS" + std::to_string(nPort - 1);
}

}  // namespace pelkam
