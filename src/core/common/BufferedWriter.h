#pragma once

#include <QString>

#include <string>

class QIODevice;

namespace Sobrela {

// Bytes gathered in memory and handed to a device in large chunks, so that a
// writer of many short lines makes few writes. A write that the device does
// not take whole throws Error with the message given, its %1 replaced by the
// device's reason; nothing is written after that.
//
// Append to buffer(), call lineDone() at the end of each line (or record) and
// flush() once at the end: the destructor does not write what is left, since
// a writer that threw must not go on.
class BufferedWriter
{
public:
    BufferedWriter(QIODevice &device, const QString &failure);

    std::string &buffer() { return m_buffer; }

    void lineDone()
    {
        if (m_buffer.size() >= Chunk)
            flush();
    }

    void flush();

private:
    static constexpr size_t Chunk = 64 * 1024;
    QIODevice &m_device;
    const QString m_failure;
    std::string m_buffer;
};

} // namespace Sobrela
