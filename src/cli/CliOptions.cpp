/*
 * Turns the command line into a CliOptions value, or throws UsageError with a text for the user.
 * CliOptions::parse() chooses by the first argument: historico and desfazer, resumo, and corrigir
 * and zerar go to functions with option sets of their own, while search and report are handled in
 * parse() itself. Each path takes the command word off, lets QCommandLineParser split the rest,
 * and then checks leftovers, repeats, values and combinations. Nothing here opens the database or
 * writes a file. helpText() lists the options of search and report from the table they are parsed
 * with; the other commands are described in its fixed texts.
 */
#include "CliOptions.h"

#include "core/export/ExportFormats.h"
#include "core/search/ItemListModel.h"
#include "core/settings/ConnectionSettings.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace Sobrela {

namespace {

// Compared with the first argument exactly, case included: "Search" is an unknown command.
const QLatin1String SearchCommand("search");
const QLatin1String ReportCommand("report");
const QLatin1String HistoryCommand("historico");
const QLatin1String UndoCommand("desfazer");
const QLatin1String SummaryCommand("resumo");
const QLatin1String CorrectCommand("corrigir");
const QLatin1String ZeroCommand("zerar");

// --formato, --separador and --saida, which search and resumo share.
void addOutputOptions(QCommandLineParser &parser)
{
    // Registers the names and help texts only; parseOutput() reads and checks the values. The
    // format names come from ExportFormats, so the help follows that list, and the second
    // placeholder names the formats that cannot go to standard output.
    parser.addOptions({
        { QStringLiteral("formato"),
            CliOptions::tr("search, resumo: %1 (default: the search's own tab-separated "
                           "form; tsv for resumo); %2 needs --saida")
                .arg(ExportFormats::keys().join(QLatin1String(" | ")),
                    ExportFormats::keys([](const ExportFormat &f) {
                        return f.needsFile();
                    }).join(QLatin1String(", "))),
            QStringLiteral("F") },
        { QStringLiteral("separador"),
            CliOptions::tr("search, resumo: the field separator of --formato csv: \";\", \",\" or "
                           "tab (default: \";\" where the locale's decimal separator is a "
                           "comma, else \",\")"),
            QStringLiteral("S") },
        { QStringLiteral("saida"),
            CliOptions::tr("search, resumo: writes to FILE, whole or not at all, "
                           "instead of standard output"),
            QStringLiteral("FILE") },
    });
}

// The options of both commands; the report's own only where they apply, so
// that search refuses them as unknown.
void addOptions(QCommandLineParser &parser, bool withSearchOptions, bool withReportOptions)
{
    // parse() sets one of the two flags, helpText() sets both. A name must therefore not appear in
    // both groups, as the parser takes each option name once.
    parser.addOptions({
        { QStringLiteral("vendedor"),
            CliOptions::tr("salesperson code (default: the first salesperson of the list, by "
                           "name, among the staff flagged 'S')"),
            QStringLiteral("CODFUNC") },
        { QStringLiteral("de"), CliOptions::tr("first day of the period (default: today - 30)"),
            QStringLiteral("YYYY-MM-DD") },
        { QStringLiteral("ate"), CliOptions::tr("last day of the period (default: today)"),
            QStringLiteral("YYYY-MM-DD") },
        { QStringLiteral("faturamento"),
            CliOptions::tr("todos | faturados | nao-faturados (default: todos)"),
            QStringLiteral("F") },
    });
    if (withSearchOptions) {
        addOutputOptions(parser);
        parser.addOptions({
            { QStringLiteral("colunas"),
                CliOptions::tr("search: the columns to write, comma-separated, by field name or "
                               "grid caption; VENDA, \"SOBRELA % DA TABELA\" and \"SOBRELA % DA "
                               "VENDA\" are computed (default: the 17 fields)"),
                QStringLiteral("COLUNAS") },
            { QStringLiteral("agrupar"),
                CliOptions::tr("search: groups the rows by these columns (outermost first), "
                               "with a subtotal line for each group"),
                QStringLiteral("COLUNA[,COLUNA]") },
        });
    }
    if (withReportOptions) {
        parser.addOptions({
            { QStringLiteral("pdf"),
                CliOptions::tr("report: the report as a PDF, the same as the preview exports"),
                QStringLiteral("FILE") },
            { QStringLiteral("entradas"),
                CliOptions::tr("report: one line per placed text, tab-separated: page, line, "
                               "start column, style flags in the order of TTipoFonte joined "
                               "with \",\", alignment L/R/C, and the text with its page tokens "
                               "replaced (a backslash, tab, line feed and carriage return "
                               "written as \\\\, \\t, \\n, \\r); \"-\" for standard output"),
                QStringLiteral("FILE") },
            { QStringLiteral("escp"),
                CliOptions::tr("report: the report as the byte stream of a printer of the Epson "
                               "family (ESC/P, code page 850), exactly what is sent to such a "
                               "printer; \"-\" for standard output"),
                QStringLiteral("FILE") },
            { QStringLiteral("imprimir"),
                CliOptions::tr("report: prints the report on that system printer, as text or "
                               "graphics by the printer family its name gives"),
                QStringLiteral("PRINTER") },
            { QStringLiteral("todos"),
                CliOptions::tr("report: every salesperson of the list with items in the period, "
                               "each report its own file in the folders --pdf DIR and --escp "
                               "DIR, or its own job on --imprimir PRINTER") },
        });
    }
    // Plain options without a value, so that parse() can ask for them even when the rest of the
    // line was not understood.
    parser.addOptions({
        { { QStringLiteral("h"), QStringLiteral("help") }, CliOptions::tr("this text") },
        { QStringLiteral("version"), CliOptions::tr("the program's version") },
    });
}

// resumo's options: the period and the filter of the search, and the output.
void addSummaryOptions(QCommandLineParser &parser)
{
    // There is no salesperson option, as resumo covers the whole list, and no --help: parse()
    // sends a line with --help or --version to the general parser instead.
    parser.addOptions({
        { QStringLiteral("de"), CliOptions::tr("resumo: first day (default: today - 30)"),
            QStringLiteral("YYYY-MM-DD") },
        { QStringLiteral("ate"), CliOptions::tr("resumo: last day (default: today)"),
            QStringLiteral("YYYY-MM-DD") },
        { QStringLiteral("faturamento"),
            CliOptions::tr("resumo: todos | faturados | nao-faturados (default: todos)"),
            QStringLiteral("F") },
    });
    addOutputOptions(parser);
}

// An option the parser did not know, as the user typed it.
QString typedOption(const QStringList &arguments, const QStringList &unknownNames)
{
    // The parser reports an unknown option by its bare name, while the message should quote what
    // was typed. "--foo=1" is compared as "foo" and returned whole; "-xy" is compared letter by
    // letter, as the parser splits it, so an unknown y returns "-xy".
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--"))) {
            if (unknownNames.contains(argument.mid(2).section(QLatin1Char('='), 0, 0)))
                return argument;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            for (const QChar c : argument.mid(1)) {
                if (unknownNames.contains(QString(c)))
                    return argument;
            }
        }
    }
    // Falls back to the bare name when no argument matches; the callers make sure the list is not
    // empty.
    return unknownNames.first();
}

// What the parser could not take: an unknown option, or an option that takes
// a value ending the line.
[[noreturn]] void refuseUnparsed(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Unknown options are reported first. The arguments still begin with the program name, so
    // there is a last one to look at below.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        throw UsageError(CliOptions::tr("unknown option: %1").arg(typedOption(arguments, unknown)));
    // optionNames() holds the names met on the line, so "--saida" at the very end is a known
    // option left without its value.
    const QString &last = arguments.last();
    if (last.startsWith(QLatin1String("--")) && parser.optionNames().contains(last.mid(2)))
        throw UsageError(CliOptions::tr("missing value for %1").arg(last));
    throw UsageError(parser.errorText());
}

// An option that takes one value, given twice, is refused rather than the
// last one silently taken.
void refuseRepeated(const QCommandLineParser &parser)
{
    // "--de X --de Y" gives two values for one name and is refused. An option without a value has
    // no entries in values(), so repeating --confirmar passes.
    for (const QString &name : parser.optionNames()) {
        if (parser.values(name).size() > 1)
            throw UsageError(CliOptions::tr("--%1 given more than once").arg(name));
    }
}

// A period whose first day comes after its last finds nothing, whatever is
// in the database: a typing error to report.
void refuseReversedPeriod(QDate firstDay, QDate lastDay)
{
    // An unset day is an invalid QDate and skips the check, which leaves historico free to have an
    // open start or end. Equal days make a period of one day and pass.
    if (firstDay.isValid() && lastDay.isValid() && firstDay > lastDay)
        throw UsageError(CliOptions::tr("the period starts after it ends: %1 to %2")
                             .arg(firstDay.toString(Qt::ISODate), lastDay.toString(Qt::ISODate)));
}

// A column of ItemListModel::resultColumns() by its field name or caption, or
// by the caption of the grid column over that field; -1 when none.
int resultColumnNamed(const QString &name)
{
    // The result is a position in this list, the form in which options.columns and options.groups
    // hold their columns. Of several columns that match, the first one wins.
    const std::vector<ItemListModel::Column> columns = ItemListModel::resultColumns();
    // Captions can hold accented letters, hence the decoding as UTF-8; the comparison ignores
    // case.
    const auto same = [&name](const char *text) {
        return QString::fromUtf8(text).compare(name, Qt::CaseInsensitive) == 0;
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        if (same(columns[i].caption) || same(columns[i].field))
            return static_cast<int>(i);
    }
    // Reached when no result column matched by itself. A grid caption leads to its field and the
    // field to the result column, so a text that is both a result column's name and another
    // column's grid caption means the former.
    for (const ItemListModel::Column &grid : ItemListModel::gridColumns()) {
        if (!same(grid.caption))
            continue;
        for (size_t i = 0; i < columns.size(); ++i) {
            // Both names come from the program's own tables and not from the user, so they are
            // compared exactly.
            if (qstrcmp(columns[i].field, grid.field) == 0)
                return static_cast<int>(i);
        }
    }
    return -1;
}

// Reads the list of --colunas or --agrupar; the option's name serves the messages. The order given
// is kept, and so are repeats: "a,b,a" yields three entries.
std::vector<int> parseColumns(const QString &text, const char *option)
{
    std::vector<int> columns;
    // split() keeps empty parts, so "a,,b", a comma at the end and an empty value all reach the
    // check below and are refused.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        // An empty name would match a column whose caption is empty.
        if (name.isEmpty())
            throw UsageError(
                CliOptions::tr("empty column name in %1: \"%2\"").arg(QLatin1String(option), text));
        const int column = resultColumnNamed(name);
        if (column < 0)
            throw UsageError(
                CliOptions::tr("unknown column for %1: %2").arg(QLatin1String(option), name));
        columns.push_back(column);
    }
    return columns;
}

QDate parseDay(const QString &text, const char *option)
{
    // Four digits for the year: QDate would take "-2026-01-01" as a year before Christ.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern checks the shape and fromString() the calendar: "2024-2-3" fails the first,
    // "2024-02-30" passes it but gives an invalid date.
    const QDate day = form.match(text).hasMatch()
        ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd"))
        : QDate();
    // Both failures, and the year 0000, end in the same message, which quotes the text as typed.
    if (!day.isValid() || day.year() < 1)
        throw UsageError(CliOptions::tr("invalid date for %1: %2 (expected YYYY-MM-DD)")
                             .arg(QLatin1String(option), text));
    return day;
}

// Turns the word of --faturamento into the search's filter. The words are matched exactly, in
// lower case, unlike the column names.
int parseFilter(const QString &text)
{
    if (text == QLatin1String("todos"))
        return ItemSearch::AllOrders;
    if (text == QLatin1String("faturados"))
        return ItemSearch::Invoiced;
    if (text == QLatin1String("nao-faturados"))
        return ItemSearch::NotInvoiced;
    throw UsageError(CliOptions::tr("invalid --faturamento: %1").arg(text));
}

// Reads a run id for desfazer and for historico --execucao. Letters, an empty text and a number
// too large for 64 bits clear ok; zero and negative numbers are refused as well.
qint64 parseRun(const QString &text)
{
    bool ok = false;
    const qint64 run = text.toLongLong(&ok);
    if (!ok || run <= 0)
        throw UsageError(CliOptions::tr("invalid run id: %1").arg(text));
    return run;
}

// historico [--de DATE] [--ate DATE] | historico --execucao ID | desfazer ID [--itens CODES]
CliOptions parseJournalCommand(const QStringList &arguments, bool undo)
{
    // Serves both journal commands. Each registers its own options only, so --de after desfazer or
    // --itens after historico is refused as unknown.
    CliOptions options;
    QCommandLineParser parser;
    // Letters after a single dash count as separate short options, "-abc" as a, b and c;
    // typedOption() relies on the same reading.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    if (undo) {
        parser.addOption({ QStringLiteral("itens"),
            CliOptions::tr("desfazer: only these items, by code, separated by commas"),
            QStringLiteral("CODITEM,...") });
    } else {
        parser.addOptions({
            { QStringLiteral("de"), CliOptions::tr("historico: runs started on or after"),
                QStringLiteral("YYYY-MM-DD") },
            { QStringLiteral("ate"), CliOptions::tr("historico: runs started on or before"),
                QStringLiteral("YYYY-MM-DD") },
            { QStringLiteral("execucao"), CliOptions::tr("historico: the items of that run"),
                QStringLiteral("ID") },
        });
    }
    // The parser skips the first element as the program name, so that one stays and the command
    // word at index 1 goes: "sobrela-cli desfazer 12 --itens 3" is parsed as "sobrela-cli 12
    // --itens 3".
    const QStringList optionArguments = QStringList { arguments.first() } + arguments.mid(2);
    if (!parser.parse(optionArguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            throw UsageError(
                CliOptions::tr("unknown option: %1").arg(typedOption(optionArguments, unknown)));
        throw UsageError(parser.errorText());
    }
    refuseRepeated(parser);
    const QStringList positional = parser.positionalArguments();
    if (undo) {
        options.command = CliOptions::Undo;
        // The run id is the one argument of desfazer without dashes: none is an error, and so is a
        // second one, which is quoted in the message.
        if (positional.isEmpty())
            throw UsageError(CliOptions::tr("missing run id for desfazer"));
        if (positional.size() > 1)
            throw UsageError(CliOptions::tr("unknown option: %1").arg(positional.at(1)));
        options.run = parseRun(positional.first());
        // Without --itens, onlyItems is left as it was, and the undo is not narrowed to single
        // items.
        if (parser.isSet(QStringLiteral("itens"))) {
            for (const QString &code :
                parser.value(QStringLiteral("itens")).split(QLatin1Char(','))) {
                bool ok = false;
                // Blanks around a code are allowed, as in "10, 11". An empty part, as in "10,,11",
                // fails the conversion, so the whole command is refused rather than run for some
                // of the items.
                const qint64 value = code.trimmed().toLongLong(&ok);
                if (!ok || value <= 0)
                    throw UsageError(CliOptions::tr("invalid item code: %1").arg(code));
                options.onlyItems << value;
            }
        }
        return options;
    }
    options.command = CliOptions::History;
    if (!positional.isEmpty())
        throw UsageError(CliOptions::tr("unknown option: %1").arg(positional.first()));
    // A run id already names one run, so a period beside it is refused rather than ignored.
    if (parser.isSet(QStringLiteral("execucao"))) {
        if (parser.isSet(QStringLiteral("de")) || parser.isSet(QStringLiteral("ate")))
            throw UsageError(CliOptions::tr("--execucao takes no --de or --ate"));
        options.run = parseRun(parser.value(QStringLiteral("execucao")));
    }
    // Unlike search and resumo, no default period is filled in: a day that is not given stays
    // unset.
    if (parser.isSet(QStringLiteral("de")))
        options.firstDay = parseDay(parser.value(QStringLiteral("de")), "--de");
    if (parser.isSet(QStringLiteral("ate")))
        options.lastDay = parseDay(parser.value(QStringLiteral("ate")), "--ate");
    refuseReversedPeriod(options.firstDay, options.lastDay);
    return options;
}

// --formato, --separador and --saida into `options`.
void parseOutput(const QCommandLineParser &parser, CliOptions &options)
{
    // Stays null without --formato. That is not the same as tsv: for search it means the command's
    // own form, and options.format stays empty to say so.
    const ExportFormat *format = nullptr;
    if (parser.isSet(QStringLiteral("formato"))) {
        options.format = parser.value(QStringLiteral("formato"));
        format = ExportFormats::find(options.format);
        if (!format)
            throw UsageError(CliOptions::tr("invalid --formato: %1").arg(options.format));
    }
    // value() gives an empty text both for a missing option and for an empty one, so isSet() is
    // needed to refuse --saida "" instead of falling back to standard output.
    options.outputFile = parser.value(QStringLiteral("saida"));
    if (parser.isSet(QStringLiteral("saida")) && options.outputFile.isEmpty())
        throw UsageError(CliOptions::tr("missing file name for --saida"));
    // Needs both the format and the file name, so it follows the reading of the two.
    if (format && format->needsFile() && options.outputFile.isEmpty())
        throw UsageError(CliOptions::tr("--formato %1 writes a file: name it with --saida FILE")
                             .arg(format->key));
    if (parser.isSet(QStringLiteral("separador"))) {
        const QString text = parser.value(QStringLiteral("separador"));
        // Also refused without --formato, since the search's own form has no choice of separator.
        if (!format || !format->takesSeparator)
            throw UsageError(CliOptions::tr("--separador is for --formato %1")
                                 .arg(ExportFormats::keys([](const ExportFormat &f) {
                                     return f.takesSeparator;
                                 }).join(QLatin1String(" or "))));
        // One character is stored, so the three accepted values are spelled out. A tab can be
        // given as the word "tab" or as the character itself; without the option the separator is
        // left untouched.
        if (text == QLatin1String(";") || text == QLatin1String(","))
            options.separator = text.at(0).toLatin1();
        else if (text == QLatin1String("tab") || text == QLatin1String("\t"))
            options.separator = '\t';
        else
            throw UsageError(
                CliOptions::tr("invalid --separador: %1 (expected \";\", \",\" or tab)").arg(text));
    }
}

// resumo [--de DATE] [--ate DATE] [--faturamento F] [--formato F] [--separador S]
// [--saida FILE]
CliOptions parseSummaryCommand(const QStringList &arguments)
{
    // Reads resumo's line in the same steps as search, with a smaller set of options: leftovers
    // and repeats are refused before the values are looked at.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addSummaryOptions(parser);
    const QStringList optionArguments = QStringList { arguments.first() } + arguments.mid(2);
    if (!parser.parse(optionArguments))
        refuseUnparsed(parser, optionArguments);
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(
            CliOptions::tr("unknown option: %1").arg(parser.positionalArguments().first()));
    refuseRepeated(parser);
    CliOptions options;
    options.command = CliOptions::Summary;
    // Read once, so that both defaults refer to the same day even when midnight passes in between.
    const QDate today = QDate::currentDate();
    options.firstDay = parser.isSet(QStringLiteral("de"))
        ? parseDay(parser.value(QStringLiteral("de")), "--de")
        : today.addDays(-30);
    options.lastDay = parser.isSet(QStringLiteral("ate"))
        ? parseDay(parser.value(QStringLiteral("ate")), "--ate")
        : today;
    // Checked after the defaults are in. A first day in the future given alone is therefore
    // refused, because the last day is then today.
    refuseReversedPeriod(options.firstDay, options.lastDay);
    if (parser.isSet(QStringLiteral("faturamento")))
        options.filter = parseFilter(parser.value(QStringLiteral("faturamento")));
    parseOutput(parser, options);
    return options;
}

// corrigir --vendedor N --de DATE --ate DATE [--faturamento F] [--somente-zerada]
// zerar --vendedor N --de DATE --ate DATE; both [--confirmar] [--sem-historico].
// What they store is chosen by hand: no salesperson or period by default.
CliOptions parseRepairCommand(const QStringList &arguments, bool zeroing)
{
    // Shared by the two commands that change prices. The settings are gathered here and nothing is
    // stored: confirm and withoutJournal are passed on for the caller to act on.
    CliOptions options;
    options.command = zeroing ? CliOptions::Zero : CliOptions::Correct;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions({
        { QStringLiteral("vendedor"), CliOptions::tr("salesperson code"),
            QStringLiteral("CODFUNC") },
        { QStringLiteral("de"), CliOptions::tr("first day of the period"),
            QStringLiteral("YYYY-MM-DD") },
        { QStringLiteral("ate"), CliOptions::tr("last day of the period"),
            QStringLiteral("YYYY-MM-DD") },
        { QStringLiteral("confirmar"), CliOptions::tr("stores the prices shown") },
        { QStringLiteral("sem-historico"),
            CliOptions::tr("stores even when the price journal cannot be used") },
    });
    // zerar does not register these two, so giving them there is refused as unknown instead of
    // being ignored.
    if (!zeroing) {
        parser.addOptions({
            { QStringLiteral("faturamento"),
                CliOptions::tr("todos | faturados | nao-faturados (default: todos)"),
                QStringLiteral("F") },
            { QStringLiteral("somente-zerada"),
                CliOptions::tr("only the items whose table price is zero or empty") },
        });
    }
    const QStringList optionArguments = QStringList { arguments.first() } + arguments.mid(2);
    if (!parser.parse(optionArguments))
        refuseUnparsed(parser, optionArguments);
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(
            CliOptions::tr("unknown option: %1").arg(parser.positionalArguments().first()));
    refuseRepeated(parser);
    // Safe to index, as parse() comes here only after matching the command word at this position;
    // it names the command in the message below.
    const QString command = arguments.at(1);
    // Checked before the values are read, so a missing option is named first, in the order
    // vendedor, de, ate.
    for (const char *required : { "vendedor", "de", "ate" }) {
        if (!parser.isSet(QLatin1String(required)))
            throw UsageError(CliOptions::tr("%1 needs --%2").arg(command, QLatin1String(required)));
    }
    bool ok = false;
    const QString code = parser.value(QStringLiteral("vendedor"));
    // ok turns false for an empty text, for letters and for a number that does not fit an int.
    options.salesperson = code.toInt(&ok);
    if (!ok)
        throw UsageError(CliOptions::tr("invalid salesperson code: %1").arg(code));
    options.hasSalesperson = true;
    options.firstDay = parseDay(parser.value(QStringLiteral("de")), "--de");
    options.lastDay = parseDay(parser.value(QStringLiteral("ate")), "--ate");
    refuseReversedPeriod(options.firstDay, options.lastDay);
    // The test of zeroing comes first because zerar's parser does not know the option, and asking
    // it about an undefined name makes Qt print a warning.
    if (!zeroing && parser.isSet(QStringLiteral("faturamento")))
        options.filter = parseFilter(parser.value(QStringLiteral("faturamento")));
    options.onlyZero = !zeroing && parser.isSet(QStringLiteral("somente-zerada"));
    options.confirm = parser.isSet(QStringLiteral("confirmar"));
    options.withoutJournal = parser.isSet(QStringLiteral("sem-historico"));
    return options;
}

} // namespace

// The format to write with, tsv when none was named. The name must be empty or one that
// parseOutput() has accepted, because find() gives a null pointer for others and the result is
// dereferenced here.
const ExportFormat &CliOptions::exportFormat() const
{
    return *ExportFormats::find(format.isEmpty() ? QStringLiteral("tsv") : format);
}

// Reads the whole line. The order of the tests decides which message wins: help, then version,
// then an unknown command, then options that cannot be parsed, then leftovers, repeats and values.
CliOptions CliOptions::parse(const QStringList &arguments)
{
    CliOptions options;
    // With no argument the untouched options are returned, the same result as for --help, so the
    // default command must stand for showing the help.
    if (arguments.size() < 2)
        return options;
    const QString &first = arguments.at(1);
    // A request for help or version keeps the line away from the special parsers, which do not
    // know these options. In "resumo --help", resumo is then no command for the code below; it
    // stays in the list as a leftover, and --help is found before the leftover could be refused.
    const bool wantsHelp = arguments.contains(QStringLiteral("--help"))
        || arguments.contains(QStringLiteral("-h"))
        || arguments.contains(QStringLiteral("--version"));
    if (!wantsHelp && (first == HistoryCommand || first == UndoCommand))
        return parseJournalCommand(arguments, first == UndoCommand);
    if (!wantsHelp && first == SummaryCommand)
        return parseSummaryCommand(arguments);
    if (!wantsHelp && (first == CorrectCommand || first == ZeroCommand))
        return parseRepairCommand(arguments, first == ZeroCommand);
    const bool report = first == ReportCommand;
    const bool isCommand = report || first == SearchCommand;
    // The command comes first; --help and --version are honoured anywhere.
    const QStringList optionArguments
        = QStringList { arguments.first() } + arguments.mid(isCommand ? 2 : 1);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // A first word that is not report gets the options of search, which also covers unknown
    // commands until they are refused below.
    addOptions(parser, !report, report);
    // The outcome is kept and acted on later, so that --help works on a line with a mistake in it.
    const bool parsed = parser.parse(optionArguments);
    if (parser.isSet(QStringLiteral("help")))
        return options;
    if (parser.isSet(QStringLiteral("version"))) {
        options.command = Version;
        return options;
    }
    // Comes before the parse errors: "sobrela-cli foo --bar" complains about foo, the first thing
    // that is wrong. A line that starts with an option, such as "--de", ends here too.
    if (!isCommand)
        throw UsageError(tr("unknown command: %1").arg(first));
    if (!parsed)
        refuseUnparsed(parser, optionArguments);
    // Neither search nor report takes an argument without dashes, so a stray word is reported like
    // an unknown option.
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(tr("unknown option: %1").arg(parser.positionalArguments().first()));
    refuseRepeated(parser);

    options.command = report ? Report : Search;
    const QDate today = QDate::currentDate();
    // The defaults are written first and replaced by the options below; the order of the period is
    // tested once both days are final.
    options.firstDay = today.addDays(-30);
    options.lastDay = today;
    if (parser.isSet(QStringLiteral("vendedor"))) {
        bool ok = false;
        const QString text = parser.value(QStringLiteral("vendedor"));
        options.salesperson = text.toInt(&ok);
        if (!ok)
            throw UsageError(tr("invalid salesperson code: %1").arg(text));
        // A separate flag, so that no value of the code has to mean "not given"; without it the
        // search picks its default salesperson.
        options.hasSalesperson = true;
    }
    if (parser.isSet(QStringLiteral("de")))
        options.firstDay = parseDay(parser.value(QStringLiteral("de")), "--de");
    if (parser.isSet(QStringLiteral("ate")))
        options.lastDay = parseDay(parser.value(QStringLiteral("ate")), "--ate");
    refuseReversedPeriod(options.firstDay, options.lastDay);
    if (parser.isSet(QStringLiteral("faturamento")))
        options.filter = parseFilter(parser.value(QStringLiteral("faturamento")));
    // Only the search options were registered for search, and only the report's for report, so
    // each block asks its parser for names it knows.
    if (!report) {
        parseOutput(parser, options);
        if (parser.isSet(QStringLiteral("colunas")))
            options.columns = parseColumns(parser.value(QStringLiteral("colunas")), "--colunas");
        if (parser.isSet(QStringLiteral("agrupar")))
            options.groups = parseColumns(parser.value(QStringLiteral("agrupar")), "--agrupar");
    }
    if (report) {
        // An empty name means that output is not wanted; if no output is named at all, the
        // report's texts go to standard output.
        options.pdfFile = parser.value(QStringLiteral("pdf"));
        options.entriesFile = parser.value(QStringLiteral("entradas"));
        options.escpFile = parser.value(QStringLiteral("escp"));
        // An empty printer name is refused here, since further on it would look the same as no
        // --imprimir.
        if (parser.isSet(QStringLiteral("imprimir"))) {
            options.printer = parser.value(QStringLiteral("imprimir"));
            if (options.printer.isEmpty())
                throw UsageError(tr("missing printer name for --imprimir"));
        }
        options.allSalespeople = parser.isSet(QStringLiteral("todos"));
        if (options.allSalespeople) {
            if (options.hasSalesperson)
                throw UsageError(tr("--todos takes no --vendedor"));
            if (parser.isSet(QStringLiteral("entradas")))
                throw UsageError(tr("--todos takes no --entradas"));
            if (options.pdfFile.isEmpty() && options.escpFile.isEmpty()
                && options.printer.isEmpty())
                throw UsageError(tr("--todos needs --pdf DIR, --escp DIR or --imprimir PRINTER"));
            // The dash stands for standard output, which cannot hold a file for each salesperson.
            if (options.pdfFile == QLatin1String("-") || options.escpFile == QLatin1String("-"))
                throw UsageError(tr("--todos writes one file per salesperson: name a folder"));
        }
    }
    return options;
}

// Puts the help together from three sources: usage lines written here, the option list the parser
// makes from addOptions(), and fixed texts on the commands that have parsers of their own. A
// change to the options of resumo, historico, desfazer, corrigir or zerar has to be repeated in
// these texts by hand.
QString CliOptions::helpText()
{
    QCommandLineParser parser;
    // Both groups at once, although no single command accepts them together; the prefixes
    // "search:" and "report:" in the texts tell them apart.
    addOptions(parser, true, true);
    parser.setApplicationDescription(
        tr("\n"
           "search runs the item search of Sobrela without a window and prints its result as\n"
           "tab-separated text: a header line with the 17 column names, one line per item\n"
           "with each value as the grid shows it (display formats and separators of the\n"
           "locale taken from the environment, LANG / LC_ALL; null as empty), then the\n"
           "lines \"VENDA<TAB>total\" and \"SOBRELA<TAB>total\". In a value a tab, carriage\n"
           "return, line feed and backslash are written as \\t, \\r, \\n and \\\\ (as\n"
           "\"mariadb --batch\" writes them), so that every item stays on its line.\n"
           "Options marked \"search:\" choose the columns, group the rows (a subtotal\n"
           "line per group, before its rows, with the sums of qt, SOBRELA and VENDA)\n"
           "and the format: tsv (as above, with a Total line before VENDA), csv (RFC\n"
           "4180 with \";\" between the fields where the decimal separator is a comma,\n"
           "else \",\"; UTF-8 with BOM, ending with a Total line), json (an array of\n"
           "one object per line, numbers as numbers, nulls as null, closing with\n"
           "{\"totais\": {...}}) or xlsx (a workbook, groups as outlines; at most\n"
           "1,048,576 rows, the header included).\n"
           "With --formato tsv or csv, a text that begins with =, +, -, @, a tab or a\n"
           "carriage return gets an apostrophe before it, so that a spreadsheet shows it\n"
           "as text rather than running it as a formula; numbers are left as they are.\n"
           "Without --formato every value is written as it is.\n"
           "\n"
           "report lays out the margin report of the same selection, as \"Imprimir\" does\n"
           "in the program, and writes it without a window, as the options marked\n"
           "\"report:\" ask. With none of them the list of texts goes to standard output.\n"
           "A FILE is written whole or not at all; a path that is not a regular file\n"
           "(a device, a FIFO, a folder) or is a symbolic link is refused. When the\n"
           "report meets an error (as the 9,999-page limit) nothing is written.\n"
           "\n"
           "The connection settings are read as the program reads them: porta.txt,\n"
           "sys.txt and sobrela.cnf beside this executable, else in the fixed folder\n"
           "%1.")
            .arg(ConnectionSettings::defaultFixedDir()));
    // The parser's usage line would put the options before the command.
    QString text = parser.helpText();
    // Cuts the first line, the parser's own usage line, with its line feed. If there were no line
    // feed, indexOf() would give -1 and remove(0, 0) would leave the text whole.
    text.remove(0, text.indexOf(QLatin1Char('\n')) + 1);
    // These lines take the place of the one removed and show the command before its options, the
    // order parse() requires.
    return tr("Usage: sobrela-cli search [options]\n"
              "       sobrela-cli report [options] [--pdf FILE] [--entradas FILE] [--escp FILE]\n"
              "                          [--imprimir PRINTER]\n"
              "       sobrela-cli report --todos [--de ..] [--ate ..] [--faturamento ..]\n"
              "                          [--pdf DIR] [--escp DIR] [--imprimir PRINTER]\n"
              "       sobrela-cli resumo [--de YYYY-MM-DD] [--ate YYYY-MM-DD] [--faturamento F]\n"
              "                          [--formato tsv|csv|json|xlsx] [--separador S] [--saida "
              "FILE]\n"
              "       sobrela-cli historico [--de YYYY-MM-DD] [--ate YYYY-MM-DD]\n"
              "       sobrela-cli historico --execucao ID\n"
              "       sobrela-cli desfazer ID [--itens CODITEM,...]\n"
              "       sobrela-cli corrigir --vendedor CODFUNC --de YYYY-MM-DD --ate YYYY-MM-DD\n"
              "                            [--faturamento F] [--somente-zerada]\n"
              "                            [--confirmar] [--sem-historico]\n"
              "       sobrela-cli zerar --vendedor CODFUNC --de YYYY-MM-DD --ate YYYY-MM-DD\n"
              "                         [--confirmar] [--sem-historico]\n")
        + text
        + tr("\n"
             "report --todos makes the report of every salesperson of the list who has items\n"
             "in the period, each exactly as report --vendedor makes it: a file of its own in\n"
             "the folder of --pdf and of --escp (named by the code and the name, as\n"
             "\"3_Ana_Souza.pdf\"; the folder must exist), or a job of its own on the printer of\n"
             "--imprimir. A report that fails does not stop the others; the failures are\n"
             "listed on standard error and the exit status is 1. On a terminal, standard\n"
             "error also shows how far it got.\n"
             "\n"
             "resumo prints one line per salesperson of the list (the staff flagged 'S', by\n"
             "name): code, name, orders, items, VENDA, SOBRELA, SOBRELA % DA VENDA, SOBRELA %\n"
             "DA TABELA and the items without a table price, summed from the same items and\n"
             "with the same money addition as search, then a Total line; tsv (the default)\n"
             "has the columns' keys in its header, csv and xlsx their captions, json one\n"
             "object per salesperson closing with {\"totais\": {...}}.\n")
        + tr("\n"
             "historico lists the runs of the price journal (every table price the\n"
             "correction, the zeroing, the edit dialog or an undo stored), newest first, one\n"
             "tab-separated line per run: id, time (server clock), operation, salesperson\n"
             "code, first day, last day, items, status. With --execucao, one line per item\n"
             "of that run: coditem, numped, old value, new value, price source, value now.\n"
             "desfazer puts back the old values of a run (or of the items given) where the\n"
             "value now is still the one the run stored, in one transaction, and prints\n"
             "\"restaurado\", coditem, value replaced, value put back, or \"mantido\",\n"
             "coditem, value now, reason (alterado, inexistente, fora_da_execucao) for the\n"
             "items left alone; it exits with 1 when it left any alone. Values are plain\n"
             "decimal numbers with a point; an empty field is null.\n")
        + tr("\n"
             "corrigir repairs the table prices of the items the search lists (all, or with\n"
             "--somente-zerada those whose table price is zero or empty) as \"Corrigir\" does\n"
             "in the program; zerar sets to 0 the table prices of every item of the\n"
             "salesperson's orders of the period, as \"Zerar P. Tabela\" does. Without\n"
             "--confirmar they store nothing and show what they would store; with it they\n"
             "store it, journaled as the program journals it (undone by desfazer). Either\n"
             "way they print a header and one tab-separated line per item: coditem, numped,\n"
             "old value, new value, price source (plain decimal numbers with a point, an\n"
             "empty field for null), then \"total<TAB>antes<TAB>depois\" and the lines\n"
             "VENDA and SOBRELA with the search's totals before and after, as search prints\n"
             "them. An item someone else changed since it was listed is left alone and\n"
             "counted on standard error. When the price journal cannot be used nothing is\n"
             "stored, unless --sem-historico is given.\n")
        + tr("\n"
             "Exit status: 0 on success; 1 on an error, whose text goes to standard error\n"
             "(a failed write on standard output included); 2 when sys.txt is in neither\n"
             "place.\n");
}

QString CliOptions::versionText()
{
    // Shows the version set on the application object, so setApplicationVersion() has to be called
    // before this.
    return QStringLiteral("sobrela-cli %1\n").arg(QCoreApplication::applicationVersion());
}

} // namespace Sobrela
