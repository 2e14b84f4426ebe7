// The standard output of pelkam-code: every command writes through here, so a write that fails
// (a full disk, a closed terminal) is noticed once and turns the exit status into 1. And the
// one-line failure of a command on standard error.
#pragma once

#include <string>
#include <string_view>

namespace pelkam::tools {

// Writes sz; false when this or an earlier write to standard output failed, so that a long
// output can stop at once.
bool WriteOut(std::string_view sz);
// sz and a newline.
bool WriteLine(std::string_view sz);
// Pushes what is buffered out now (a line a script waits for); false as WriteOut.
bool FlushOut();

// The end of every command: flushes standard output. When a write failed, one line
// "pelkam-code COMMAND: cannot write output: REASON" (szCommand may be empty) and 1; otherwise
// nExit.
int FinishOutput(std::string_view szCommand, int nExit);

// "pelkam-code COMMAND: MESSAGE" on standard error; returns 1, the exit status of a command that
// failed.
int ReportFailure(std::string_view szCommand, const std::string& szMessage);

}  // namespace pelkam::tools
