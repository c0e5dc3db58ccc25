#pragma once

#include <vector>

#include <windows.h>

namespace Sobrela {

// The security identifier of the user this process runs as, for the access
// checks and the access lists of files only that user may open; included by
// the Windows implementation files alone. get() is null when the system did
// not give it.
class CurrentUserSid
{
public:
    CurrentUserSid();

    PSID get() const;

private:
    std::vector<char> m_tokenUser;
};

} // namespace Sobrela
