// The pseudo-terminal of pelkam-devsim.
#include "sim/pty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/pty_speed.h"

namespace pelkam::sim {

// Creates the pseudo-terminal pair, carries the device's bytes over the non-blocking master and
// hands the slave's path to the program under test. Open must succeed before Read, Write or
// GetBaud has a line to work on. Every failure return in Open goes through one helper that closes
// whatever was already opened, and Close sets both descriptors to -1, so it can run again, as it
// does from the destructor.
bool CPtyLine::Open(std::string* pszError) {
    auto fail = [&](const char* szWhat) {
        // The message is built before Close, because closing a descriptor may change errno.
        if (pszError) *pszError = std::string(szWhat) + ": " + std::strerror(errno);
        Close();
        return false;
    };
    m_nMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_nMaster < 0) return fail("posix_openpt");
    if (grantpt(m_nMaster) != 0) return fail("grantpt");
    if (unlockpt(m_nMaster) != 0) return fail("unlockpt");
    char szName[128];
    if (ptsname_r(m_nMaster, szName, sizeof szName) != 0) return fail("ptsname");
    m_szSlavePath = szName;
    m_nSlave = ::open(szName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nSlave < 0) return fail(szName);
    // Raw 8N1 at 9600 until the program sets its own line: no echo, no line editing.
    termios t{};
    if (tcgetattr(m_nSlave, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(m_nSlave, TCSANOW, &t);
    }
    // Read and Write depend on O_NONBLOCK: without it an idle or full line would block them
    // instead of giving EAGAIN.
    const int nFlags = fcntl(m_nMaster, F_GETFL);
    fcntl(m_nMaster, F_SETFL, nFlags | O_NONBLOCK);
    fcntl(m_nMaster, F_SETFD, FD_CLOEXEC);
    return true;
}

void CPtyLine::Close() {
    if (m_nSlave >= 0) ::close(m_nSlave);
    if (m_nMaster >= 0) ::close(m_nMaster);
    m_nSlave = m_nMaster = -1;
}

int CPtyLine::GetBaud() const { return m_nMaster < 0 ? -1 : GetTtyBaud(m_nMaster); }

long CPtyLine::Read(std::uint8_t* pBuffer, std::size_t nSize) {
    const ssize_t n = ::read(m_nMaster, pBuffer, nSize);
    if (n < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return static_cast<long>(n);
}

bool CPtyLine::Write(const std::uint8_t* pData, std::size_t nLength) {
    // A program that does not read fills the slave's input; give up after 200 ms rather than
    // stop the device.
    int nWaits = 0;
    while (nLength > 0) {
        const ssize_t n = ::write(m_nMaster, pData, nLength);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The count covers the whole call and progress does not reset it, while EINTR retries
            // are free. On false, the first part of the data may already have gone out.
            if (errno == EAGAIN && ++nWaits <= 200) {
                usleep(1000);
                continue;
            }
            return false;
        }
        pData += n;
        nLength -= static_cast<std::size_t>(n);
    }
    return true;
}

void CPtyLine::KeepReopenable() {
    if (m_nSlave >= 0) ioctl(m_nSlave, TIOCNXCL);
}

}  // namespace pelkam::sim
