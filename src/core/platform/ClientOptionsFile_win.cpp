#include "ClientOptionsFile.h"

#include "CurrentUserSid_win.h"

#include <QDir>
#include <QRandomGenerator>

#include <windows.h>

#include <aclapi.h>

#include <string>

namespace Sobrela {

struct ClientOptionsFile::Handle
{
    std::wstring name;
};

namespace {

// A security descriptor whose DACL grants the current user alone full
// access, with no inherited entries: the file it protects cannot be opened
// by anyone else.
class OwnerOnlyDescriptor
{
public:
    OwnerOnlyDescriptor()
    {
        PSID sid = m_user.get();
        if (!sid)
            return;
        EXPLICIT_ACCESSW access = CurrentUserSid::allow(sid, GENERIC_ALL, TRUSTEE_IS_USER);
        if (SetEntriesInAclW(1, &access, nullptr, &m_acl) != ERROR_SUCCESS)
            return;
        if (!InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION)
            || !SetSecurityDescriptorDacl(&m_descriptor, TRUE, m_acl, FALSE)
            || !SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            return;
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
        m_ready = true;
    }
    ~OwnerOnlyDescriptor()
    {
        if (m_acl)
            LocalFree(m_acl);
    }
    OwnerOnlyDescriptor(const OwnerOnlyDescriptor &) = delete;
    OwnerOnlyDescriptor &operator=(const OwnerOnlyDescriptor &) = delete;

    SECURITY_ATTRIBUTES *attributes() { return m_ready ? &m_attributes : nullptr; }

private:
    CurrentUserSid m_user;
    PACL m_acl = nullptr;
    SECURITY_DESCRIPTOR m_descriptor {};
    SECURITY_ATTRIBUTES m_attributes {};
    bool m_ready = false;
};

} // namespace

ClientOptionsFile::ClientOptionsFile(const QByteArray &contents)
    : m_handle(std::make_unique<Handle>())
{
    OwnerOnlyDescriptor descriptor;
    if (!descriptor.attributes())
        return;
    // A name no one can guess, in the user's own temporary folder; created
    // new, so that nothing planted there beforehand is written through.
    const QString name = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("sobrela-%1.cnf")
                                           .arg(QRandomGenerator::system()->generate64(), 16, 16,
                                               QLatin1Char('0')));
    std::wstring path = QDir::toNativeSeparators(name).toStdWString();
    // Temporary: kept in the cache and deleted before it would be written out.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, descriptor.attributes(),
        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    const bool complete = WriteFile(file, contents.constData(), static_cast<DWORD>(contents.size()),
                              &written, nullptr)
        && written == static_cast<DWORD>(contents.size());
    CloseHandle(file);
    m_handle->name = path;
    if (!complete)
        return;
    // The library opens the path with the C runtime, in the ANSI code page.
    m_path = QDir::toNativeSeparators(name).toLocal8Bit();
}

ClientOptionsFile::~ClientOptionsFile()
{
    if (!m_handle->name.empty())
        DeleteFileW(m_handle->name.c_str());
}

} // namespace Sobrela
