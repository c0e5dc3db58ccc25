#include "TerminationCleanup.h"

#include <QDir>

#include <map>
#include <mutex>
#include <string>

#include <windows.h>

namespace Sobrela {

namespace {

// The console runs its handlers on a thread of their own, so a lock guards
// the paths. A file another program or the C runtime still holds open cannot
// be deleted; it stays, and so does its folder.
std::mutex pathsLock;
std::map<int, std::wstring> paths;
int nextSlot = 0;

BOOL WINAPI removeOnEnd(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        const std::lock_guard<std::mutex> lock(pathsLock);
        for (const auto &entry : paths) {
            const DWORD attributes = GetFileAttributesW(entry.second.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES
                && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                DeleteFileW(entry.second.c_str());
        }
        for (const auto &entry : paths)
            RemoveDirectoryW(entry.second.c_str());
    }
    // On to the next handler, the system's, which ends the program.
    return FALSE;
}

} // namespace

TerminationCleanup::TerminationCleanup(const QString &path)
{
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(removeOnEnd, TRUE); });
    const std::lock_guard<std::mutex> lock(pathsLock);
    m_slot = nextSlot++;
    paths[m_slot] = QDir::toNativeSeparators(path).toStdWString();
}

TerminationCleanup::~TerminationCleanup()
{
    const std::lock_guard<std::mutex> lock(pathsLock);
    paths.erase(m_slot);
}

// The console's handler runs on a thread of its own, which no hold can stop;
// the path is registered right after it is made.
struct TerminationCleanup::Hold::Saved
{
};

TerminationCleanup::Hold::Hold() = default;
TerminationCleanup::Hold::~Hold() = default;

} // namespace Sobrela
