#pragma once

#include <QString>

#include <memory>

namespace Sobrela {

// A temporary file or folder removed even when the program is ended from
// outside while it exists, which skips the destructors that would remove it:
// on Unix by SIGTERM, SIGINT or SIGHUP (a signal the program ignores or
// handles itself is left alone), on Windows by Ctrl+C, Ctrl+Break or closing
// the console. The program then ends as the signal would have ended it.
// Files go first, then folders, which are removed only when empty. One
// implementation file per system.
class TerminationCleanup
{
public:
    // `path` as the program's own calls name it (relative to the working
    // folder, which the programs never change, or absolute).
    explicit TerminationCleanup(const QString &path);
    // From here on the path is left to its owner's own removal.
    ~TerminationCleanup();

    TerminationCleanup(const TerminationCleanup &) = delete;
    TerminationCleanup &operator=(const TerminationCleanup &) = delete;

    // Holds those signals back (on the calling thread) while a temporary path
    // is made and then registered, so that an end between the two cannot
    // leave it behind: a signal that came meanwhile arrives when the hold goes.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        struct Saved;
        std::unique_ptr<Saved> m_saved;
    };

private:
    int m_slot = -1;
};

} // namespace Sobrela
