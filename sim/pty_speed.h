// The line speed a terminal is set to, also a speed outside the standard table (28800).
#pragma once

namespace pelkam::sim {

// Output speed in bit/s of the terminal behind fd (the master side of a pseudo-terminal reports
// what the slave was set to), or -1 with errno set.
int GetTtyBaud(int fd);

}  // namespace pelkam::sim
