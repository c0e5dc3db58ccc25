/*
 * Writes a search result to a device through a buffer: header, rows, then the two totals. The way
 * each column becomes text is settled once, before the rows, and kept in vectors that run parallel
 * to the fields. The row loop then reads typed values straight from the result set where it can,
 * and falls back to the field's own display text elsewhere.
 */
#include "SearchTsvWriter.h"

#include "core/common/BufferedWriter.h"
#include "core/common/TsvField.h"
#include "core/data/SqlField.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayBytes.h"

#include <QByteArrayView>
#include <QIODevice>

#include <string>
#include <unordered_map>
#include <vector>

namespace Sobrela {

namespace {

// How a column's cells are turned into text: straight from the typed storage
// where the column holds what its display form needs, else through the field.
enum class CellForm { Field, Amount, Percent, General, Integer, LargeInt, Date, Text };

// The type the server delivered decides, not the declared one. An amount column delivered as Float
// is written directly; the same column delivered as Integer or String goes through its field,
// since the direct path reads a double. Without a pattern each type has its own form, and DateTime
// and Unknown go through the field.
CellForm formOf(FieldType delivered, DisplayFormat::Pattern pattern)
{
    if (pattern != DisplayFormat::Pattern::None) {
        if (delivered != FieldType::Float)
            return CellForm::Field;
        return pattern == DisplayFormat::Pattern::Amount ? CellForm::Amount : CellForm::Percent;
    }
    switch (delivered) {
    case FieldType::Float:
        return CellForm::General;
    case FieldType::Integer:
        return CellForm::Integer;
    case FieldType::LargeInt:
        return CellForm::LargeInt;
    case FieldType::Date:
        return CellForm::Date;
    case FieldType::String:
        return CellForm::Text;
    case FieldType::DateTime:
    case FieldType::Unknown:
        break;
    }
    return CellForm::Field;
}

} // namespace

void SearchTsvWriter::write(const SqlQuery &items, const ItemSearch::Totals &totals,
    QIODevice &device, const QLocale &locale)
{
    BufferedWriter output(device, QStringLiteral("Não foi possível gravar a saída: %1"));
    // This is a reference to the writer's own buffer, so what is appended below needs no copying
    // into it.
    std::string &out = output.buffer();
    const int fieldCount = items.fieldCount();
    for (int f = 0; f < fieldCount; ++f) {
        if (f > 0)
            out += '\t';
        TsvField::append(out, items.field(f).fieldName());
    }
    out += '\n';
    output.lineDone();

    const ResultSet &result = items.result();
    std::vector<SqlField> fields;
    std::vector<int> columns;
    std::vector<CellForm> forms;
    for (int f = 0; f < fieldCount; ++f) {
        const SqlField field = items.field(f);
        // With the query closed the column is -1, which forces the Field form. The result set is
        // thus never asked for a negative column.
        const int column = items.isActive() ? items.fieldDef(f).column : -1;
        fields.push_back(field);
        columns.push_back(column);
        forms.push_back(
            column < 0 ? CellForm::Field : formOf(result.columnType(column), field.pattern()));
    }
    const DisplayBytes numbers(locale);
    // A period has few days: each is formatted once.
    std::unordered_map<qint32, std::string> dates;
    const int rows = items.recordCount();
    for (int row = 0; row < rows; ++row) {
        for (int f = 0; f < fieldCount; ++f) {
            if (f > 0)
                out += '\t';
            const int c = columns[static_cast<size_t>(f)];
            const CellForm form = forms[static_cast<size_t>(f)];
            // This comes before the null test because such a column may have no valid index in the
            // result set.
            if (form == CellForm::Field) {
                TsvField::append(out, fields[static_cast<size_t>(f)].displayTextAt(row));
                continue;
            }
            // The separating tab is already written, so a null leaves an empty cell and the later
            // cells keep their places.
            if (result.isNull(row, c))
                continue;
            switch (form) {
            case CellForm::Amount:
                numbers.appendAmount(out, result.doubleAt(row, c));
                break;
            case CellForm::Percent:
                numbers.appendPercent(out, result.doubleAt(row, c));
                break;
            case CellForm::General:
                numbers.appendGeneral(out, result.doubleAt(row, c));
                break;
            case CellForm::Integer:
                DisplayBytes::appendInteger(out, result.int32At(row, c));
                break;
            case CellForm::LargeInt:
                DisplayBytes::appendInteger(out, result.int64At(row, c));
                break;
            case CellForm::Date: {
                // The stored value is a Julian day number and serves as the key. A thousand rows
                // spread over 30 days cost 30 conversions, the other rows copying the finished
                // text.
                const qint32 day = result.int32At(row, c);
                auto known = dates.find(day);
                if (known == dates.end()) {
                    const QByteArray text
                        = DisplayFormat::shortDate(QDate::fromJulianDay(day), locale).toUtf8();
                    known = dates.emplace(day, text.toStdString()).first;
                }
                out += known->second;
                break;
            }
            case CellForm::Text: {
                // Valid bytes are escaped and copied as they are, without a round trip through
                // QString.
                const QByteArray bytes = result.textBytesAt(row, c);
                // Bytes that are not UTF-8 are written as the text reads them.
                if (QByteArrayView(bytes).isValidUtf8())
                    TsvField::append(out, bytes.constData(), static_cast<size_t>(bytes.size()));
                else
                    TsvField::append(out, result.textAt(row, c));
                break;
            }
            // Field cells were finished before the switch; the case only completes the list of
            // forms.
            case CellForm::Field:
                break;
            }
        }
        out += '\n';
        output.lineDone();
    }
    // The totals come from the caller and are not added up again here, so they must belong to the
    // same result as the rows.
    out += "VENDA\t";
    out += DisplayFormat::amount(totals.sales, locale).toStdString();
    out += '\n';
    output.lineDone();
    out += "SOBRELA\t";
    out += DisplayFormat::amount(totals.sobrela, locale).toStdString();
    out += '\n';
    output.lineDone();
    // Whatever is still in the buffer goes out while the caller can still receive an error.
    output.flush();
}

} // namespace Sobrela
