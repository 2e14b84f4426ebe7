// WithoutQtOptions: the arguments QApplication would leave of a command line, told without Qt.
#pragma once

#include <vector>

namespace pelkam {

// argv without the options QApplication takes out of it for itself (-platform offscreen, -style
// Fusion, ...), in the order of the rest; argv[0] stays. So --help and --version judge the
// program's own arguments before Qt is started, since Qt needs a display to start.
std::vector<char*> WithoutQtOptions(int argc, char** argv);

}  // namespace pelkam
