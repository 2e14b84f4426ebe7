// The usage text of pelkam-code.
#include "tools/pelkam-code/commands.h"

namespace pelkam::tools {

const char* const kUsageText = "";

}  // namespace pelkam::tools
