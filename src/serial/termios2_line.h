// Line settings of a terminal through termios2, which takes any speed (28800 included).
#pragma once

namespace pelkam {

struct TtyLine {
    int nBaud = 9600;
    char cParity = 'n';  // n, o, e, m, s
    int nDataBits = 8;
    int nStopBits = 1;
    bool bParityCheck = false;
    bool bCtsFlow = false;  // CRTSCTS
    bool bXonOut = false;   // IXON
    bool bXonIn = false;    // IXOFF
};

// Puts fd into raw mode (no echo, no line editing, no translation, reads never wait) with
// these settings. A speed of the standard table goes in as its code, any other as BOTHER.
// 0 on success, else the errno.
int SetTtyLine(int fd, const TtyLine& line);
// The settings the kernel holds for fd; on a pseudo-terminal's master side those of the slave.
// 0 on success, else the errno.
int GetTtyLine(int fd, TtyLine* pLine);

}  // namespace pelkam
