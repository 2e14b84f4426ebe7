// CSerialTrace: the port object's optional traffic log (PELKAM_TRACE=FILE), one line per event.
#pragma once

#include <cstdint>
#include <mutex>

namespace pelkam {

class CSerialTrace {
  public:
    // Opens the file that PELKAM_TRACE names, for appending; without it the trace is off.
    CSerialTrace();
    ~CSerialTrace();
    CSerialTrace(const CSerialTrace&) = delete;
    CSerialTrace& operator=(const CSerialTrace&) = delete;

    bool IsOn() const { return m_nFd >= 0; }
    // "<seconds> <szWhat> 01 40 ..."; called from either thread, never allocates.
    void Bytes(const char* szWhat, const std::uint8_t* pData, int nLength);
    // "<seconds> <szText>"
    void Event(const char* szText);

  private:
    int FormatTime(char* pOut, int nSize) const;
    void WriteAll(const char* p, int n);

    std::mutex m_mutex;
    int m_nFd = -1;
};

}  // namespace pelkam
