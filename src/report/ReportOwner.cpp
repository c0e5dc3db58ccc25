/*
 * Gives the current page, capped at MaxPage, or 0 without pages.
 */
#include "ReportOwner.h"

#include "ReportPages.h"

int ReportOwner::currentPage() const
{
    return m_pages ? std::min(m_page, int(ReportPages::MaxPage)) : 0;
}
