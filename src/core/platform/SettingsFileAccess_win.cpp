/*
 * Opens a settings file as a disk file and judges its access from the security descriptor of the
 * open handle. openRegular asks for the rights the later checks need and hands the handle to the
 * QFile, so it has to run first. Both checks then go through checkAllowed, which walks the access
 * list and differs between them only in the rights looked for, the owner rule and the Error
 * thrown.
 */
#include "SettingsFileAccess.h"

#include "core/common/Error.h"
#include "CurrentUserSid_win.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <memory>

namespace Sobrela {

namespace {

Error notRegularFile(const QString &path)
{
    return Error(QStringLiteral("\"%1\" não é um arquivo comum (é uma pasta, um dispositivo ou um "
                                "pipe) e não pode ser lido como arquivo de configuração.")
                     .arg(path));
}

Error readableByOthers(const QString &path)
{
    // arg() fills in only markers with a number, so %USERNAME% stays in the text for the command
    // prompt to expand. SYSTEM (S-1-5-18) and Administrators (S-1-5-32-544) are given as SIDs
    // because their names vary with the language of Windows.
    return Error(QStringLiteral(
        "O arquivo \"%1\" guarda a senha do banco e pode ser lido ou alterado "
        "por outros usuários. Restrinja o acesso a ele (icacls \"%1\" /inheritance:r "
        "/grant:r \"%USERNAME%:F\" *S-1-5-18:F *S-1-5-32-544:F).")
                     .arg(QDir::toNativeSeparators(path)));
}

// GetSecurityInfo allocates the descriptor it returns, and the caller has to release it with
// LocalFree rather than delete.
struct LocalFreeDeleter
{
    void operator()(void *p) const { LocalFree(p); }
};

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != FALSE;
}

} // namespace

void SettingsFileAccess::openRegular(QFile &file, const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw notRegularFile(path);
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // READ_CONTROL lets checkAllowed read the owner and the DACL from this same handle. Without
    // FILE_SHARE_DELETE, the file cannot be deleted or renamed while it is open.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | READ_CONTROL,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw Error(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(path, qt_error_string(static_cast<int>(GetLastError()))));
    // A name such as NUL, COM1 or a pipe opens something that is no file on a disk.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        throw notRegularFile(path);
    }
    // From here on the descriptor owns the handle: a failure before this is cleaned up with
    // CloseHandle, one after it with _close, which closes both.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        throw Error(QStringLiteral("Cannot open file \"%1\".").arg(path));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
}

namespace {

// Throws `refused` when the open file's DACL allows any of `rights` to
// someone beyond its owner, SYSTEM and the Administrators group, or when it
// has no DACL at all (which allows everything to everyone); with
// `requireOwner`, also when the file belongs to another user.
void checkAllowed(
    QFile &file, const QString &path, ACCESS_MASK rights, bool requireOwner, const Error &refused)
{
    // Borrowed from `file`, so it is not closed here.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (handle == INVALID_HANDLE_VALUE
        || GetSecurityInfo(handle, SE_FILE_OBJECT,
               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
               nullptr, &descriptor)
            != ERROR_SUCCESS)
        throw Error(QStringLiteral("Não foi possível ler quem tem acesso ao arquivo \"%1\".")
                        .arg(QDir::toNativeSeparators(path)));
    // `owner` and `dacl` point into this one block, so it must live until the loop has ended.
    const std::unique_ptr<void, LocalFreeDeleter> freeDescriptor(descriptor);

    const CurrentUserSid user;
    // An unknown user or owner is refused here; without requireOwner the comparisons below just
    // skip whichever is null.
    if (requireOwner && (!user.get() || !owner || !EqualSid(owner, user.get())))
        throw Error(QStringLiteral("O arquivo de opções \"%1\" pertence a outro usuário. Ele deve "
                                   "pertencer ao usuário que executa o programa.")
                        .arg(QDir::toNativeSeparators(path)));
    // A null DACL is not an empty one: with no entries at all the loop finds nobody and the file
    // passes.
    if (!dacl)
        throw refused;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(dacl, i, &entry))
            throw refused;
        const auto *header = static_cast<ACE_HEADER *>(entry);
        // Inherit-only entries do not apply to the file itself. Deny entries are skipped too, so a
        // right granted to another account is refused even if a deny entry takes it back.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        // One shared bit is enough. Everyone with plain read access (0x120089) shares
        // FILE_READ_DATA (1) with ReadRights and fails checkPrivate, but shares nothing with
        // ChangeRights and passes checkUnchangeable.
        if ((allowed->Mask & rights) == 0)
            continue;
        // The SID is stored inside the entry, beginning at SidStart and running on past the
        // declared structure.
        auto *sid = reinterpret_cast<PSID>(const_cast<DWORD *>(&allowed->SidStart));
        if ((user.get() && EqualSid(sid, user.get())) || (owner && EqualSid(sid, owner))
            || isWellKnown(sid, WinLocalSystemSid) || isWellKnown(sid, WinBuiltinAdministratorsSid)
            || isWellKnown(sid, WinCreatorOwnerSid))
            continue;
        throw refused;
    }
}

constexpr ACCESS_MASK ReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
// WRITE_DAC and WRITE_OWNER count as changing because their holder can give himself the other
// rights, and DELETE because the file could be removed and another put under its name.
constexpr ACCESS_MASK ChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE
    | GENERIC_ALL | WRITE_DAC | WRITE_OWNER | DELETE;

} // namespace

void SettingsFileAccess::checkPrivate(QFile &file, const QString &path)
{
    if (QFileInfo(path).isSymLink())
        throw Error(QStringLiteral("O arquivo de opções \"%1\" é um link. Use o próprio arquivo, "
                                   "não um link para ele.")
                        .arg(QDir::toNativeSeparators(path)));
    checkAllowed(file, path, ReadRights | ChangeRights, true, readableByOthers(path));
}

// The key may belong to another account, such as the administrator who installed it, so no owner
// is required. The read access for everyone (S-1-1-0) in the suggested command has no bit in
// ChangeRights and passes.
void SettingsFileAccess::checkUnchangeable(QFile &file, const QString &path)
{
    checkAllowed(file, path, ChangeRights, false,
        Error(QStringLiteral("A chave pública do servidor \"%1\" pode ser alterada por outros "
                             "usuários. Restrinja o acesso a ela (icacls \"%1\" /inheritance:r "
                             "/grant:r \"%USERNAME%:F\" *S-1-5-18:F *S-1-5-32-544:F *S-1-1-0:R).")
                  .arg(QDir::toNativeSeparators(path))));
}

} // namespace Sobrela
