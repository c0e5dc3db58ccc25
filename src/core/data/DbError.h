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
    // Whether the server gave up on a lock another session holds (a deadlock,
    // or a wait past innodb_lock_wait_timeout): the same work may succeed when
    // tried again, in a new transaction.
    bool isLockConflict() const { return m_code == 1213 || m_code == 1205; }

private:
    unsigned m_code;
};

} // namespace Sobrela
