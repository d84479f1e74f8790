/*
 * Returns the single process-wide TSummaryLinks, created on first call.
 */
#include "SummaryLinksU.h"

TSummaryLinks &SummaryLinks()
{
    static TSummaryLinks links;
    return links;
}
