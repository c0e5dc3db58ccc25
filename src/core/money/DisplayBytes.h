#pragma once

#include <QLocale>
#include <QtGlobal>

#include <string>

namespace Sobrela {

// DisplayFormat's number forms appended as UTF-8 to a byte buffer, for output
// of many values at once (the command-line search). The bytes are those of
// DisplayFormat's text for the same value and locale: the common values are
// worked out with integer arithmetic on the double's exact binary value, the
// others are handed to DisplayFormat.
class DisplayBytes
{
public:
    explicit DisplayBytes(const QLocale &locale = QLocale());

    void appendAmount(std::string &out, double value) const;
    void appendPercent(std::string &out, double value) const;
    void appendGeneral(std::string &out, double value) const;
    static void appendInteger(std::string &out, qint64 value);

private:
    QLocale m_locale;
    std::string m_group; // thousands separator, UTF-8
    std::string m_point; // decimal separator, UTF-8
};

} // namespace Sobrela
