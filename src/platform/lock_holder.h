// Who holds a lock: the process whose flock holds a file or a folder, and a process's name.
#pragma once

#include <string>

namespace pelkam {

// The process whose flock holds the file or folder szPath, from the kernel's table of locks;
// 0 when none does or the table cannot be read.
long FlockHolder(const std::string& szPath);

// A process's command name, or empty.
std::string ProcessName(long nPid);

}  // namespace pelkam
