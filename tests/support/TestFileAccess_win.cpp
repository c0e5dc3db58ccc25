/*
 * Replaces a file's access list through the Windows security API, or holds a file open so that
 * others cannot open it. Both permission methods go through setAccess, which collects the entries,
 * turns them into an ACL and puts that on the file by name.
 */
#include "TestFileAccess.h"

#include "core/platform/CurrentUserSid_win.h"

#include <QDir>

#include <windows.h>

#include <aclapi.h>

#include <vector>

namespace Sobrela {

namespace {

// Replaces the file's DACL by one that grants the current user everything,
// and read to Everyone when `everyone` is set; no entry is inherited.
bool setAccess(const QString &path, bool everyone)
{
    const CurrentUserSid user;
    if (!user.get())
        return false;

    std::vector<EXPLICIT_ACCESSW> entries { CurrentUserSid::allow(
        user.get(), GENERIC_ALL, TRUSTEE_IS_USER) };
    // An entry's trustee refers to its SID by pointer, so this buffer stands outside the `if` and
    // lives until the ACL is built.
    BYTE worldSid[SECURITY_MAX_SID_SIZE];
    DWORD worldSize = sizeof worldSid;
    if (everyone) {
        if (!CreateWellKnownSid(WinWorldSid, nullptr, worldSid, &worldSize))
            return false;
        entries.push_back(
            CurrentUserSid::allow(worldSid, GENERIC_READ, TRUSTEE_IS_WELL_KNOWN_GROUP));
    }
    PACL acl = nullptr;
    if (SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl)
        != ERROR_SUCCESS)
        return false;
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // The PROTECTED flag keeps the folder's inheritable entries out; without it they could let in
    // further readers.
    const DWORD result = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
        nullptr);
    // SetEntriesInAclW allocated the list; it is freed whether or not it was applied.
    LocalFree(acl);
    return result == ERROR_SUCCESS;
}

} // namespace

bool TestFileAccess::makePrivate(const QString &path)
{
    return setAccess(path, false);
}

bool TestFileAccess::makeReadableByEveryone(const QString &path)
{
    return setAccess(path, true);
}

std::shared_ptr<void> TestFileAccess::makeUnreadable(const QString &path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Share mode 0 makes other opens fail while this handle is open; CREATE_ALWAYS empties a file
    // already there.
    HANDLE holder = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (holder == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::shared_ptr<void>(holder, [](void *handle) { CloseHandle(handle); });
}

} // namespace Sobrela
