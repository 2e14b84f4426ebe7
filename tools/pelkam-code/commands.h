// The commands of pelkam-code, each returning the process exit code.
#pragma once

namespace pelkam::tools {

// Full usage text, printed by --help and after a usage error.
extern const char* const kUsageText;

}  // namespace pelkam::tools
