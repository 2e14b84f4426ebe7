// The program icon (resource 128) at every size it was drawn in.
#pragma once

#include <QtGui/QIcon>

namespace pelkam {

QIcon AppIcon();

}  // namespace pelkam
