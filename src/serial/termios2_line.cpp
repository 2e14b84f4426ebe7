// termios2 calls. The kernel's <asm/termbits.h> clashes with glibc's <termios.h>, so this file
// includes only the former and nothing else touches termios2.
#include "serial/termios2_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace pelkam {

namespace {

struct SpeedCode {
    int nBaud;
    unsigned nCode;
};

// Read both ways: SetTtyLine looks up a code by speed, GetTtyLine a speed by code. A speed missing
// here, such as 28800, matches no entry and travels as a plain number beside BOTHER.
constexpr SpeedCode kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

}  // namespace

// Starts from the kernel's present settings, so a field not assigned below, such as c_line, keeps
// its value. Nothing reaches the device before TCSETS2; an earlier failure leaves the line as it
// was.
int SetTtyLine(int fd, const TtyLine& line) {
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    tio.c_iflag = 0;
    // With INPCK set but neither IGNPAR nor PARMRK, a byte with bad parity is read as 0. With
    // parity 'n' the flag stays off, so GetTtyLine then gives bParityCheck false.
    if (line.bParityCheck && line.cParity != 'n') tio.c_iflag |= INPCK;
    if (line.bXonOut) tio.c_iflag |= IXON;
    if (line.bXonIn) tio.c_iflag |= IXOFF;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    // CLOCAL ignores the carrier line; without CREAD nothing would be received.
    tio.c_cflag = CREAD | CLOCAL | HUPCL;  // HUPCL: DTR drops when the last user closes
    switch (line.nDataBits) {
        case 5:
            tio.c_cflag |= CS5;
            break;
        case 6:
            tio.c_cflag |= CS6;
            break;
        case 7:
            tio.c_cflag |= CS7;
            break;
        default:
            tio.c_cflag |= CS8;
            break;
    }
    if (line.nStopBits == 2) tio.c_cflag |= CSTOPB;
    switch (line.cParity) {
        case 'o':
            tio.c_cflag |= PARENB | PARODD;
            break;
        case 'e':
            tio.c_cflag |= PARENB;
            break;
        // CMSPAR fixes the parity bit: 1 with PARODD (mark), 0 without (space).
        case 'm':
            tio.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case 's':
            tio.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    if (line.bCtsFlow) tio.c_cflag |= CRTSCTS;
    unsigned nCode = BOTHER;
    for (const SpeedCode& s : kSpeeds)
        if (s.nBaud == line.nBaud) nCode = s.nCode;
    tio.c_cflag |= nCode;  // CIBAUD left 0: input at the output speed
    tio.c_ispeed = static_cast<speed_t>(line.nBaud);
    tio.c_ospeed = static_cast<speed_t>(line.nBaud);
    for (cc_t& c : tio.c_cc) c = 0;
    // Non-canonical mode, from c_lflag 0, gives these two their meaning: a read with nothing
    // waiting returns 0 at once.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // Takes effect immediately, without waiting for queued output or discarding input.
    if (ioctl(fd, TCSETS2, &tio) != 0) return errno;
    return 0;
}

// Fills a local copy first, so *pLine is unchanged on failure.
int GetTtyLine(int fd, TtyLine* pLine) {
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    TtyLine line;
    unsigned nCode = tio.c_cflag & CBAUD;
    // Stands for BOTHER and for codes missing from the table.
    line.nBaud = static_cast<int>(tio.c_ospeed);
    if (nCode != BOTHER)
        for (const SpeedCode& s : kSpeeds)
            if (s.nCode == nCode) line.nBaud = s.nBaud;
    // CSIZE is a field, not separate flags: CS5 is 0, so the masked value must be compared whole.
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            line.nDataBits = 5;
            break;
        case CS6:
            line.nDataBits = 6;
            break;
        case CS7:
            line.nDataBits = 7;
            break;
        default:
            line.nDataBits = 8;
            break;
    }
    line.nStopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    if (!(tio.c_cflag & PARENB))
        line.cParity = 'n';
    else if (tio.c_cflag & CMSPAR)
        line.cParity = (tio.c_cflag & PARODD) ? 'm' : 's';
    else
        line.cParity = (tio.c_cflag & PARODD) ? 'o' : 'e';
    line.bParityCheck = (tio.c_iflag & INPCK) != 0;
    line.bCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    line.bXonOut = (tio.c_iflag & IXON) != 0;
    line.bXonIn = (tio.c_iflag & IXOFF) != 0;
    *pLine = line;
    return 0;
}

}  // namespace pelkam
