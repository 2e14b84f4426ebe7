// A serial device that exists but refuses to open: this user, as an adapter does before the user
// joins the group that owns it, or another reason (EBUSY) given to it.
#pragma once

#include <cerrno>
#include <string>

#include "sim/simulated_serial_line.h"

namespace pelkam::testing {

class CDeniedLine : public CSimulatedSerialLine {
  public:
    explicit CDeniedLine(int nErrno = EACCES) : m_nErrno(nErrno) {}
    bool Open(const std::string&) override { return false; }
    int LastError() const override { return m_nErrno; }

  private:
    int m_nErrno;
};

}  // namespace pelkam::testing
