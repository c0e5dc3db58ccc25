/*
 * Lists the spooler's printers and sends raw jobs to them. print runs check, opens the printer
 * afresh, then goes through the spooler's sequence: start document, start page, write, end page,
 * end document. A failure between the first and the last step aborts the job. Queries whose result
 * has no known size are made twice, first for the size and then for the content.
 */
#include "RawPrintQueue.h"

#include "core/common/Error.h"

#include <windows.h>

#include <winspool.h>

#include <algorithm>
#include <string>

namespace Sobrela {

QStringList RawPrintQueue::printers()
{
    DWORD needed = 0, count = 0;
    EnumPrintersW(
        PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    // The buffer holds the records and also the strings they point to, so the names are copied out
    // while it lives. Should the second call fail, as when the list has grown meanwhile, the
    // result is an empty list.
    QByteArray buffer(static_cast<qsizetype>(needed), '\0');
    QStringList names;
    if (EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4,
            reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count)) {
        const auto *info = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.constData());
        for (DWORD i = 0; i < count; ++i)
            names << QString::fromWCharArray(info[i].pPrinterName);
    }
    return names;
}

QString RawPrintQueue::defaultPrinter()
{
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    // size counts the closing null, so the name is read back through c_str(), which ends there.
    std::wstring name(size, L'\0');
    if (!size || !GetDefaultPrinterW(name.data(), &size))
        return QString();
    return QString::fromWCharArray(name.c_str());
}

namespace {

// Reads the thread's last error, which later system calls may overwrite; call it right after the
// failure.
QString systemMessage()
{
    return qt_error_string(static_cast<int>(GetLastError()));
}

// An open printer handle, closed however the job ends.
class PrinterHandle
{
public:
    explicit PrinterHandle(const QString &printer)
    {
        std::wstring name = printer.toStdWString();
        if (!OpenPrinterW(name.data(), &m_handle, nullptr))
            m_handle = nullptr;
    }
    ~PrinterHandle()
    {
        if (m_handle)
            ClosePrinter(m_handle);
    }
    // A copy would close the same handle twice.
    PrinterHandle(const PrinterHandle &) = delete;
    PrinterHandle &operator=(const PrinterHandle &) = delete;

    // Null when the printer could not be opened; callers test it before use.
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

} // namespace

void RawPrintQueue::check(const QString &printer)
{
    // An empty name would name the default printer.
    if (printer.isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora foi escolhida."));
    const PrinterHandle handle(printer);
    if (!handle.get())
        throw Error(QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(printer));
    DWORD needed = 0;
    GetPrinterW(handle.get(), 2, nullptr, 0, &needed);
    QByteArray buffer(static_cast<qsizetype>(needed), '\0');
    if (needed == 0
        || !GetPrinterW(handle.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed))
        return; // the status is unknown; the spooler still refuses what it cannot take
    const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.constData());
    if (info->Status & (PRINTER_STATUS_PAUSED | PRINTER_STATUS_PENDING_DELETION))
        throw Error(
            QStringLiteral("A impressora \"%1\" está %2. Nada foi impresso.")
                .arg(printer,
                    info->Status & PRINTER_STATUS_PAUSED ? QStringLiteral("parada")
                                                         : QStringLiteral("recusando trabalhos")));
}

void RawPrintQueue::print(const QString &printer, const QString &title, const QByteArray &data)
{
    check(printer);
    // check has closed its own handle, and the printer may have gone since, so opening is tested
    // again.
    const PrinterHandle handle(printer);
    if (!handle.get())
        throw Error(QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(printer));
    std::wstring docName = title.toStdWString();
    // The RAW type has the spooler pass the bytes on without rendering them.
    std::wstring dataType = L"RAW";
    DOC_INFO_1W doc { docName.data(), nullptr, dataType.data() };
    if (StartDocPrinterW(handle.get(), 1, reinterpret_cast<LPBYTE>(&doc)) == 0)
        throw Error(QStringLiteral("A impressora \"%1\" recusou o trabalho: %2")
                        .arg(printer, systemMessage()));
    bool sent = StartPagePrinter(handle.get()) != 0;
    const char *p = data.constData();
    qsizetype left = data.size();
    while (sent && left > 0) {
        DWORD written = 0;
        // Pieces of at most 1048576 bytes fit a DWORD: 2500000 bytes go as 1048576, 1048576 and
        // 402848 when each write is taken whole. A shorter write moves the position by what was
        // written, and one of zero bytes counts as a failure, or the loop might never end.
        const auto chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 20));
        sent = WritePrinter(handle.get(), const_cast<char *>(p), chunk, &written) && written > 0;
        p += written;
        left -= written;
    }
    // Read at once, because AbortPrinter may replace the last error.
    QString message = sent ? QString() : systemMessage();
    if (sent && !EndPagePrinter(handle.get())) {
        sent = false;
        message = systemMessage();
    }
    if (!sent) {
        // Nothing is printed in part: the job is taken off the queue.
        AbortPrinter(handle.get());
        throw Error(
            QStringLiteral("A impressão na impressora \"%1\" falhou: %2").arg(printer, message));
    }
    if (!EndDocPrinter(handle.get()))
        throw Error(QStringLiteral("A impressão na impressora \"%1\" falhou: %2")
                        .arg(printer, systemMessage()));
}

} // namespace Sobrela
