// CPtyLine: the device end of a pseudo-terminal that a program opens as its serial port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelkam::sim {

class CPtyLine {
  public:
    CPtyLine() = default;
    ~CPtyLine() { Close(); }
    CPtyLine(const CPtyLine&) = delete;
    CPtyLine& operator=(const CPtyLine&) = delete;

    // Opens the master and keeps one slave descriptor, so the master sees no hang-up while the
    // program under test closes and reopens the port. false with the reason in *pszError.
    bool Open(std::string* pszError);
    void Close();
    bool IsOpen() const { return m_nMaster >= 0; }

    const std::string& GetSlavePath() const { return m_szSlavePath; }
    int GetMasterFd() const { return m_nMaster; }
    // The speed the slave is set to, or -1.
    int GetBaud() const;

    // Non-blocking read of what the program wrote: bytes read, 0 for none, -1 on error.
    long Read(std::uint8_t* pBuffer, std::size_t nSize);
    // Writes all bytes (the program reads them as the device's answer); false on error.
    bool Write(const std::uint8_t* pData, std::size_t nLength);

    // The kernel keeps a pseudo-terminal's exclusive-use flag after the program closes it, which
    // would refuse its next open (unless it runs as root); clearing it keeps the path reusable.
    void KeepReopenable();

  private:
    int m_nMaster = -1;
    int m_nSlave = -1;
    std::string m_szSlavePath;
};

}  // namespace pelkam::sim
