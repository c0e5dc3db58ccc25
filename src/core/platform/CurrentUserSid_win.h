#pragma once

#include <vector>

#include <windows.h>

#include <aclapi.h>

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

    // An access-list entry that grants `sid` the `rights`, inherited by
    // nothing: for SetEntriesInAclW.
    static EXPLICIT_ACCESSW allow(PSID sid, ACCESS_MASK rights, TRUSTEE_TYPE type);

private:
    std::vector<char> m_tokenUser;
};

} // namespace Sobrela
