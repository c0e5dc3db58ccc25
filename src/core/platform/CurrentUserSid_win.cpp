/*
 * Reads the SID of the user the process runs as and builds access entries for a given SID; if the
 * read fails, the buffer stays empty and get returns null.
 */
#include "CurrentUserSid_win.h"

namespace Sobrela {

CurrentUserSid::CurrentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return;
    DWORD size = 0;
    // This call only fetches the size needed, as a SID varies in length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    m_tokenUser.resize(size);
    if (!GetTokenInformation(token, TokenUser, m_tokenUser.data(), size, &size))
        m_tokenUser.clear();
    CloseHandle(token);
}

PSID CurrentUserSid::get() const
{
    if (m_tokenUser.empty())
        return nullptr;
    // The SID lies inside m_tokenUser, so the pointer must not outlive this object.
    return reinterpret_cast<const TOKEN_USER *>(m_tokenUser.data())->User.Sid;
}

EXPLICIT_ACCESSW CurrentUserSid::allow(PSID sid, ACCESS_MASK rights, TRUSTEE_TYPE type)
{
    EXPLICIT_ACCESSW access {};
    access.grfAccessPermissions = rights;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = type;
    access.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    return access;
}

} // namespace Sobrela
