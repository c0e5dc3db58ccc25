#pragma once

namespace Sobrela {

class SalesSession;

// What the session says about its reads (a replica lagging, stopped or out of
// reach, and the primary answering instead), as a line on standard error for
// each command of sobrela-cli that reads.
class ReadNotices
{
public:
    static void toStandardError(const SalesSession &session);
};

} // namespace Sobrela
