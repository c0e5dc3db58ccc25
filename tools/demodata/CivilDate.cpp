/*
 * Converts between calendar dates and a day count from 1970-01-01, and parses, formats and finds
 * the weekday of such dates. The static factories turn year, month and day into one stored count
 * through daysFromCivil, and iso goes back through civilFromDays. fromYmd checks nothing, so text
 * input goes through parse, which validates first.
 */
#include "CivilDate.h"

#include <cstdio>
#include <ctime>

namespace Sobrela {

namespace {

// Proleptic Gregorian conversions after Howard Hinnant's days_from_civil / civil_from_days.
long daysFromCivil(int y, int m, int d)
{
    // The year is taken to start in March, so January and February belong to the year before and a
    // leap day falls last. 1970-01-01 becomes year 1969 with doy 306, and the sum comes to 0.
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long z, int &y, int &m, int &d)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

} // namespace

CivilDate::CivilDate(long daysSinceEpoch)
    : m_days(daysSinceEpoch)
{ }

CivilDate CivilDate::fromYmd(int year, int month, int day)
{
    return CivilDate(daysFromCivil(year, month, day));
}

std::optional<CivilDate> CivilDate::parse(const std::string &text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
            return std::nullopt;
    }
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    // The month is tested before daysInMonth, which indexes its table with m - 1 and has no bounds
    // check.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return fromYmd(year, month, day);
}

CivilDate CivilDate::today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int CivilDate::weekday() const
{
    // 1970-01-01 was a Thursday.
    const long w = (m_days + 4) % 7;
    // C++ remainders keep the sign: day -5 gives -1, which becomes 6, a Saturday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

std::string CivilDate::iso() const
{
    int y = 0;
    int m = 0;
    int d = 0;
    civilFromDays(m_days, y, m, d);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    return buffer;
}

} // namespace Sobrela
