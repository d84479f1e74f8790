#pragma once
#include <memory>

namespace print {
struct Document;
// Shows the preview window for `doc` modally (paging, zoom, print, close).
void showPreviewWindow(std::shared_ptr<const Document> doc);
}  // namespace print
