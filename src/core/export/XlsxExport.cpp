/*
 * Builds the workbook with libxlsxwriter in a temporary folder and, once it is complete, copies it
 * to the requested file through OutputFile. The order matters: the row limit is checked first, the
 * folder is registered for cleanup before work starts, and the workbook is closed before its file
 * is read back. Rows are written strictly from top to bottom, as the library's constant-memory
 * mode requires. Failures of the library and of file access are raised as Error.
 */
#include "XlsxExport.h"

#include "core/common/Error.h"
#include "core/platform/OutputFile.h"
#include "core/platform/TerminationCleanup.h"
#include "ExportTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace Sobrela {

namespace {

// Excel counts days from 1899-12-30 (its 1900 system, as every date after
// February 1900 reads).
const qint64 excelEpoch = QDate(1899, 12, 30).toJulianDay();

// Excel's outline has seven levels.
constexpr int MaxOutline = 7;

// A worksheet's rows, the header's included.
constexpr qint64 MaxRows = 1048576;

QString failure(const QString &why)
{
    return QCoreApplication::translate("XlsxExport", "Não foi possível gravar a planilha: %1")
        .arg(why);
}

// Turns the library's returned codes into exceptions, so a failed call ends the export at once.
void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw Error(failure(QString::fromUtf8(lxw_strerror(error))));
}

// A table whose lines do not fit below the header is refused, naming the
// limit and the rows it would take.
void checkFits(int lines)
{
    // Widened before the header is added, so the sum cannot overflow an int. 1048575 lines make
    // 1048576 rows and still fit; one more is refused.
    const qint64 rows = qint64(lines) + 1;
    if (rows <= MaxRows)
        return;
    const QLocale locale;
    throw Error(QCoreApplication::translate("XlsxExport",
        "A planilha do Excel tem no máximo %1 linhas, e esta exportação tem %2 (com o "
        "cabeçalho e as linhas de grupo e de total). Exporte em CSV, que não tem esse limite.")
                    .arg(locale.toString(MaxRows), locale.toString(rows)));
}

// A null result means no number format of its own. The pattern goes before the whole flag, so an
// amount keeps its two decimals even in a column of whole numbers.
const char *numberFormat(const ExportTable::Column &column)
{
    if (column.type == ExportTable::Type::Date)
        return "dd/mm/yyyy";
    switch (column.pattern) {
    case DisplayFormat::Pattern::Amount:
        return "#,##0.00";
    case DisplayFormat::Pattern::Percent:
        // The grid's percentages are already multiplied by 100.
        return "#,##0.00\\ \"%\"";
    // The quotes make the percent sign plain text. A bare one would have Excel multiply by 100
    // again, showing 12.5 as 1250%.
    case DisplayFormat::Pattern::None:
        break;
    }
    return column.whole ? "0" : nullptr;
}

// The workbook, closed (and its memory given back) whatever happens.
class Workbook
{
public:
    Workbook(const QByteArray &path, const QByteArray &tmpdir)
    {
        lxw_workbook_options options {};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        // The library's own temporary files go into the same folder as the workbook, so they are
        // removed along with it.
        options.tmpdir = const_cast<char *>(tmpdir.constData());
        m_book = workbook_new_opt(path.constData(), &options);
        if (!m_book)
            throw Error(failure(QCoreApplication::translate("XlsxExport", "sem memória")));
    }
    // Reached with an open book only when an exception cuts the writing short. The result of
    // closing is dropped, because throwing while another exception unwinds would end the program.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    void close()
    {
        lxw_workbook *book = m_book;
        // Cleared before check() can throw: workbook_close frees the book even when it fails, and
        // the destructor must not close it a second time.
        m_book = nullptr;
        check(workbook_close(book));
    }

private:
    lxw_workbook *m_book = nullptr;
};

} // namespace

void XlsxExport::write(const ExportTable &table, const QString &fileName)
{
    // Found out before the seconds of writing, not at the first row too many.
    checkFits(table.lineCount());
    // A large workbook takes a while; a program ended meanwhile (Ctrl+C, a
    // shutdown) leaves neither the folder nor the half-built file behind,
    // not even when it ends between the folder's making and its registration.
    std::optional<TerminationCleanup::Hold> hold(std::in_place);
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Error(failure(folder.errorString()));
    const QString built = folder.filePath(QStringLiteral("planilha.xlsx"));
    // Declared after the folder, so both registrations are undone before QTemporaryDir removes it.
    const TerminationCleanup folderGone(folder.path());
    const TerminationCleanup builtGone(built);
    // Both paths are registered by now, so termination need not be held back during the long part.
    hold.reset();
    {
        Workbook book(QFile::encodeName(built), QFile::encodeName(folder.path()));
        lxw_worksheet *sheet = workbook_add_worksheet(book.get(), "Itens");
        lxw_format *header = workbook_add_format(book.get());
        format_set_bold(header);
        format_set_bottom(header, LXW_BORDER_THIN);
        lxw_format *groupText = workbook_add_format(book.get());
        format_set_bold(groupText);

        const int columns = table.columnCount();
        // An entry stays null where the column has no number format, and its data cells are then
        // written unformatted. The bold list has a format for every column, since sums need at
        // least the bold.
        std::vector<lxw_format *> plain(static_cast<size_t>(columns), nullptr);
        std::vector<lxw_format *> bold(static_cast<size_t>(columns), nullptr);
        for (int c = 0; c < columns; ++c) {
            const ExportTable::Column &column = table.column(c);
            const char *pattern = numberFormat(column);
            lxw_format *b = workbook_add_format(book.get());
            format_set_bold(b);
            if (pattern) {
                plain[static_cast<size_t>(c)] = workbook_add_format(book.get());
                format_set_num_format(plain[static_cast<size_t>(c)], pattern);
                format_set_num_format(b, pattern);
            }
            bold[static_cast<size_t>(c)] = b;
            // In characters: a caption of 20 gives 22, a short one the minimum of 12. The rows are
            // not measured.
            const double width = std::max(12.0, column.caption.size() + 2.0);
            check(worksheet_set_column(
                sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
        }
        worksheet_freeze_panes(sheet, 1, 0);
        // The summary of a group is its own row, above the rows it sums.
        worksheet_outline_settings(sheet, LXW_TRUE, LXW_FALSE, LXW_FALSE, LXW_FALSE);

        for (int c = 0; c < columns; ++c)
            check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                table.column(c).caption.toUtf8().constData(), header));

        for (int line = 0; line < table.lineCount(); ++line) {
            const auto row = static_cast<lxw_row_t>(line + 1);
            const bool isSum = table.lineKind(line) != ExportTable::LineKind::Data;
            // Outermost groups and the total are at 0 and need no outline. With one grouping level
            // the data rows get 1; anything deeper than seven shares the seventh.
            const int level = std::min(table.level(line), MaxOutline);
            if (level > 0) {
                lxw_row_col_options options {};
                options.level = static_cast<uint8_t>(level);
                // Set before the row's cells, while the row is the current one: in constant-memory
                // mode a row is written out once a later one begins and cannot be changed
                // afterwards.
                check(worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options));
            }
            for (int c = 0; c < columns; ++c) {
                const ExportTable::Cell cell = table.cell(line, c);
                const auto col = static_cast<lxw_col_t>(c);
                lxw_format *format = (isSum ? bold : plain)[static_cast<size_t>(c)];
                switch (cell.kind) {
                // Nothing is written, so a null stays a blank cell and not a zero or an empty
                // text.
                case ExportTable::Cell::Empty:
                    break;
                case ExportTable::Cell::Number:
                    check(worksheet_write_number(sheet, row, col, cell.number, format));
                    break;
                // A date is a plain number that the column's format shows as a date: 2024-01-01
                // becomes 45292, the days since the epoch.
                case ExportTable::Cell::Date:
                    check(worksheet_write_number(
                        sheet, row, col, static_cast<double>(cell.julianDay - excelEpoch), format));
                    break;
                case ExportTable::Cell::Text:
                    check(worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(),
                        isSum ? groupText : nullptr));
                    break;
                }
            }
        }
        // Closing is what assembles the file, so it is done here, where a failure such as a full
        // disk is raised; the destructor would drop it.
        book.close();
    }

    QFile builtFile(built);
    if (!builtFile.open(QIODevice::ReadOnly))
        throw Error(failure(builtFile.errorString()));
    // Copies in pieces of 64 KiB, so memory use does not grow with the workbook.
    OutputFile::write(fileName, [&builtFile](QIODevice &out) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = builtFile.read(buffer, sizeof buffer);
            // A negative count is a read error and zero is the end of the file; they are kept
            // apart so that an error is not taken for a finished copy.
            if (n < 0)
                throw Error(failure(builtFile.errorString()));
            if (n == 0)
                break;
            // A short write counts as a failure too, since the rest of the piece would be lost.
            if (out.write(buffer, n) != n)
                throw Error(failure(out.errorString()));
        }
    });
}

} // namespace Sobrela
