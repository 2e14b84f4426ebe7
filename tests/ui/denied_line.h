// A serial device that exists but refuses this user, as an adapter does before the user joins
// the group that owns it.
#pragma once

#include <cerrno>
#include <string>

#include "sim/simulated_serial_line.h"

namespace pelkam::testing {

class DeniedLine : public SimulatedSerialLine {
  public:
    bool Open(const std::string&) override { return false; }
    int LastError() const override { return EACCES; }
};

}  // namespace pelkam::testing
