#include "StandardOutput.h"

#include "core/common/Error.h"

#include <QFile>

#include <poll.h>
#include <unistd.h>

namespace Sobrela {

void StandardOutput::open(QFile &file)
{
    if (!file.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Não foi possível gravar a saída: %1").arg(file.errorString()));
}

void StandardOutput::useUtf8Streams() { }

bool StandardOutput::readerHasGone()
{
    // The write end of a pipe without a reader polls as an error.
    pollfd out { STDOUT_FILENO, POLLOUT, 0 };
    return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

} // namespace Sobrela
