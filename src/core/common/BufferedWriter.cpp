#include "BufferedWriter.h"

#include "Error.h"

#include <QIODevice>

namespace Sobrela {

BufferedWriter::BufferedWriter(QIODevice &device, const QString &failure)
    : m_device(device)
    , m_failure(failure)
{
    // A line that crosses the chunk's size does not make the buffer grow.
    m_buffer.reserve(Chunk + 4096);
}

void BufferedWriter::flush()
{
    const auto size = static_cast<qint64>(m_buffer.size());
    if (m_device.write(m_buffer.data(), size) != size)
        throw Error(m_failure.arg(m_device.errorString()));
    m_buffer.clear();
}

} // namespace Sobrela
