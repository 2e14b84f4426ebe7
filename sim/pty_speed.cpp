// Reads the line speed with TCGETS2: the kernel's termbits clash with glibc's <termios.h>, so
// this file includes nothing else that pulls that in.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "sim/pty_speed.h"

namespace pelkam::sim {

namespace {

struct BaudEntry {
    unsigned int nCode;
    int nBaud;
};
constexpr BaudEntry kBauds[] = {
    {B0, 0},         {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},
    {B150, 150},     {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},
    {B1800, 1800},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
    {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
};

}  // namespace

int GetTtyBaud(int fd) {
    struct termios2 t2 {};
    if (ioctl(fd, TCGETS2, &t2) != 0) return -1;
    const unsigned int nCode = t2.c_cflag & CBAUD;
    if (nCode == BOTHER) return static_cast<int>(t2.c_ospeed);
    for (const BaudEntry& e : kBauds) {
        if (e.nCode == nCode) return e.nBaud;
    }
    return static_cast<int>(t2.c_ospeed);
}

}  // namespace pelkam::sim
