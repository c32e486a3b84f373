// A POSIX host runs our programs itself.
#include "fontset/testing/under_wine.h"

namespace vlet::fontset {

bool runsUnderWine() { return false; }

}  // namespace vlet::fontset
