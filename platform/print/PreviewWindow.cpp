#include "print/PreviewWindow.h"

namespace print {
void showPreviewWindow(std::shared_ptr<const Document>) {}
}  // namespace print
