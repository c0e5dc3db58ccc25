/*
 * Gives the page number to callers, held at MaxPage once passed.
 */
#include "ReportOwner.h"

#include "ReportPages.h"

namespace Sobrela {

int ReportOwner::currentPage() const
{
    return m_pages ? std::min(m_page, int(ReportPages::MaxPage)) : 0;
}

} // namespace Sobrela
