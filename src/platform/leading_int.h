// LeadingInt: the leading decimal number of a text, the one rule by which numbers in the files and
// the edits are read.
#pragma once

#include <string_view>

namespace pelkam {

// The leading decimal number of a text, as atoi reads it: leading white space, an optional sign,
// the digits; 0 when there are none; saturated at the int range. The list rows and the editor's
// edits are read by the same rule (TextToInt).
int LeadingInt(std::string_view text);

}  // namespace pelkam
