#pragma once

#include <memory>

namespace Sobrela {

class ReportPages;
class TRDprint;

// Holds the one report that may be open among the engines it is handed to:
// the program creates one and gives it to every engine, so that an engine
// meets a report another one opened. Engines share it, so it lives as long
// as the last of them.
class ReportOwner
{
public:
    ReportOwner() = default;
    ReportOwner(const ReportOwner &) = delete;
    ReportOwner &operator=(const ReportOwner &) = delete;

    // Whether a report is open.
    bool reportOpen() const { return m_pages != nullptr; }
    // The current page of the open report; 0 when none is open.
    int currentPage() const;
    // The open report, for inspection; null when none is open.
    const ReportPages *openReport() const { return m_pages.get(); }

private:
    friend class TRDprint;

    std::shared_ptr<ReportPages> m_pages;
    int m_page = 1; // above ReportPages::MaxPage once the limit was passed
    const TRDprint *m_opener = nullptr;
};

} // namespace Sobrela
