#pragma once
// One way every list and report puts its drawing into the preview.

#include <functional>

class TplPrev;

namespace evalform {

// BeginDoc, the drawing under the hourglass, EndDoc and the preview; when
// the drawing fails the document is still ended and previewed, then the
// failure is passed on.
void printDocument(TplPrev &prev, const std::function<void()> &draw);

}  // namespace evalform
