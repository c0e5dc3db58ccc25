#pragma once

#include <optional>
#include <string>

namespace Sobrela {

// A calendar day counted from 1970-01-01, so that date arithmetic is plain integer
// arithmetic and needs no time zone.
class CivilDate
{
public:
    explicit CivilDate(long daysSinceEpoch = 0);

    static CivilDate fromYmd(int year, int month, int day);
    // Accepts exactly YYYY-MM-DD with a real calendar day; nothing otherwise.
    static std::optional<CivilDate> parse(const std::string &text);
    // Today by the local clock.
    static CivilDate today();

    long days() const { return m_days; }
    // 0 is Sunday.
    int weekday() const;
    std::string iso() const;

private:
    long m_days;
};

} // namespace Sobrela
