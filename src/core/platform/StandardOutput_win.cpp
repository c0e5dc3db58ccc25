#include "StandardOutput.h"

#include "core/common/Error.h"

#include <QFile>

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace Sobrela {

void StandardOutput::open(QFile &file)
{
    const int fd = _fileno(stdout);
    _setmode(fd, _O_BINARY);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Não foi possível gravar a saída: %1").arg(file.errorString()));
}

void StandardOutput::useUtf8Streams()
{
    // Binary, so that a line feed stays one; Qt's text streams write UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (GetConsoleWindow())
        SetConsoleOutputCP(CP_UTF8);
}

bool StandardOutput::readerHasGone()
{
    // A pipe whose reader closed it can no longer be peeked at.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE)
        return false;
    return !PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr)
        && (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_NO_DATA);
}

} // namespace Sobrela
