// Test helper: the master side of a new pseudo-terminal, whose slave a port can open.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace pelkam::testing {

// The master's descriptor (non-blocking) and the slave's path; -1 when none could be made.
inline int OpenPtyMaster(std::string* pszSlave) {
    int nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (nMaster < 0) return -1;
    if (grantpt(nMaster) != 0 || unlockpt(nMaster) != 0) {
        close(nMaster);
        return -1;
    }
    if (pszSlave != nullptr) *pszSlave = ptsname(nMaster);
    return nMaster;
}

}  // namespace pelkam::testing
