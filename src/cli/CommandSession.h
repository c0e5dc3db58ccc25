#pragma once

#include <memory>

namespace Sobrela {

class SalesSession;

// The session of one sobrela-cli command: the settings beside the program,
// and what the session says about its reads (a replica lagging, stopped or
// out of reach, and the primary answering instead) as a line on standard
// error, once.
class CommandSession
{
public:
    static std::unique_ptr<SalesSession> open();
};

} // namespace Sobrela
