#pragma once

#include <QString>

#include <stdexcept>

namespace Sobrela {

// Base of every error the program raises on purpose. The message is what the
// user reads in the error box, in the program's own words or the database
// client's; what() gives it as UTF-8.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Sobrela
