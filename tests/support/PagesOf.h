#pragma once
// A finished document of one page per text, each text near the top left.

#include "print/plPrev.h"

#include <QStringList>
#include <memory>

namespace testsupport {

inline std::shared_ptr<const print::Document> pagesOf(const QStringList &texts)
{
    TplPrev prev;
    prev.BeginDoc();
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            prev.NewPage();
        prev.TextOut(100, 100, texts.at(i));
    }
    prev.EndDoc();
    return prev.Document();
}

}  // namespace testsupport
