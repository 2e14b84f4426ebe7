// The traffic log written when PELKAM_TRACE names a file.
#include "serial/serial_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pelkam {

CSerialTrace::CSerialTrace() {
    const char* szFile = std::getenv("PELKAM_TRACE");
    if (szFile && *szFile) m_nFd = ::open(szFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

CSerialTrace::~CSerialTrace() {
    if (m_nFd >= 0) ::close(m_nFd);
}

int CSerialTrace::FormatTime(char* pOut, int nSize) const {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return std::snprintf(pOut, static_cast<size_t>(nSize), "%lld.%06lld",
                         static_cast<long long>(ns / 1000000000),
                         static_cast<long long>(ns % 1000000000 / 1000));
}

void CSerialTrace::WriteAll(const char* p, int n) {
    while (n > 0) {
        ssize_t nDone = ::write(m_nFd, p, static_cast<size_t>(n));
        if (nDone < 0) {
            if (errno == EINTR) continue;
            return;  // a trace that cannot be written is given up on quietly
        }
        p += nDone;
        n -= static_cast<int>(nDone);
    }
}

void CSerialTrace::Bytes(const char* szWhat, const std::uint8_t* pData, int nLength) {
    if (m_nFd < 0 || nLength <= 0) return;
    static const char kHex[] = "0123456789abcdef";
    std::lock_guard<std::mutex> lock(m_mutex);
    // One line however long; written in pieces so the buffer stays on the stack.
    char buf[4096];
    int nUsed = FormatTime(buf, 64);
    nUsed += std::snprintf(buf + nUsed, sizeof buf - static_cast<size_t>(nUsed), " %s", szWhat);
    for (int i = 0; i < nLength; ++i) {
        if (nUsed > static_cast<int>(sizeof buf) - 4) {
            WriteAll(buf, nUsed);
            nUsed = 0;
        }
        buf[nUsed++] = ' ';
        buf[nUsed++] = kHex[pData[i] >> 4];
        buf[nUsed++] = kHex[pData[i] & 0xF];
    }
    buf[nUsed++] = '\n';
    WriteAll(buf, nUsed);
}

void CSerialTrace::Event(const char* szText) {
    if (m_nFd < 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    char buf[512];
    int nUsed = FormatTime(buf, 64);
    int n = std::snprintf(buf + nUsed, sizeof buf - static_cast<size_t>(nUsed), " %s\n", szText);
    nUsed += n < 0 ? 0 : n;
    if (nUsed > static_cast<int>(sizeof buf) - 1) {
        nUsed = static_cast<int>(sizeof buf) - 1;
        buf[nUsed - 1] = '\n';
    }
    WriteAll(buf, nUsed);
}

}  // namespace pelkam
