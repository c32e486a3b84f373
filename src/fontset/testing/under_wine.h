// Whether a test runs under Wine, whose DirectWrite reads some damaged fonts otherwise than
// FreeType and DirectWrite on Windows itself do, so that a test can hold each to what it does.
#pragma once

namespace vlet::fontset {

bool runsUnderWine();

}  // namespace vlet::fontset
