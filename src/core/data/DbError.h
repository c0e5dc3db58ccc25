#pragma once

#include "core/common/Error.h"

namespace Sobrela {

// An error reported by the database client or server. The message is the
// client's own text; the code is the client's or server's error number, 0 for
// errors of this layer (a missing field, a type mismatch).
class DbError : public Error
{
public:
    explicit DbError(const QString &message, unsigned code = 0)
        : Error(message)
        , m_code(code)
    { }

    unsigned code() const { return m_code; }
    // Whether the error means the connection is gone (or never came up), so
    // that the next statement has to open it again.
    bool isConnectionError() const { return isConnectionErrorCode(m_code); }
    static bool isConnectionErrorCode(unsigned code);

private:
    unsigned m_code;
};

} // namespace Sobrela
