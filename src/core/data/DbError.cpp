#include "DbError.h"

namespace Sobrela {

bool DbError::isConnectionErrorCode(unsigned code)
{
    switch (code) {
    case 1053: // server shutdown in progress
    case 1927: // connection was killed
    case 2002: // can't connect through socket
    case 2003: // can't connect to server
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection, system error
    case 4031: // disconnected for inactivity
        return true;
    default:
        return false;
    }
}

} // namespace Sobrela
