/*
 * Runs a drawing callback between BeginDoc and EndDoc under a wait cursor. The preview is always
 * shown, and only after that is any exception from the drawing rethrown.
 */
#include "PrintDocU.h"

#include "EvalFormKit.h"
#include "print/plPrev.h"

#include <exception>

namespace evalform {

void printDocument(TplPrev &prev, const std::function<void()> &draw)
{
    std::exception_ptr failure;
    {
        WaitCursor wait;
        prev.BeginDoc();
        try {
            draw();
        } catch (...) {
            failure = std::current_exception();
        }
        prev.EndDoc();
    }
    prev.ShowModal();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace evalform
