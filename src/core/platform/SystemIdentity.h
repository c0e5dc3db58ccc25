#pragma once

#include <QString>

namespace Sobrela {

// Who runs the program and on which computer, as the journal records them.
class SystemIdentity
{
public:
    // The operating system's name of the user running the program; empty
    // when the system gives none.
    static QString userName();
    // The computer's name on the network.
    static QString computerName();
};

} // namespace Sobrela
