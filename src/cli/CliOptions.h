#pragma once

#include "core/search/ItemSearch.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace Sobrela {

struct ExportFormat;

// The command line of sobrela-cli: the command first ("search", "report",
// "resumo", "historico", "desfazer", "corrigir" or "zerar"), then its options.
// parse() throws UsageError for a line it cannot take, with the text the user
// reads before "Try 'sobrela-cli --help'".
class CliOptions
{
    Q_DECLARE_TR_FUNCTIONS(CliOptions)

public:
    enum Command { Help, Version, Search, Report, History, Undo, Summary, Correct, Zero };

    // arguments as QCoreApplication::arguments() gives them.
    static CliOptions parse(const QStringList &arguments);
    static QString helpText();
    static QString versionText();

    Command command = Help;
    bool hasSalesperson = false;
    qint32 salesperson = 0;
    QDate firstDay;
    QDate lastDay;
    int filter = ItemSearch::AllOrders;
    QString pdfFile; // report only
    QString entriesFile;
    QString escpFile;
    QString printer;
    // report --todos: every salesperson with items, one report each; pdfFile
    // and escpFile then name folders.
    bool allSalespeople = false;
    // historico --execucao, and desfazer's run; 0 when none.
    qint64 run = 0;
    // desfazer --itens: only those items; empty for all.
    QList<qint64> onlyItems;
    // corrigir --somente-zerada: only the items whose table price is zero or empty.
    bool onlyZero = false;
    // corrigir and zerar: --confirmar stores (without it they only show);
    // --sem-historico allows storing when the journal cannot be used.
    bool confirm = false;
    bool withoutJournal = false;
    // search and resumo: how the result is written ("" when --formato is not
    // given: the search's own TSV, values as they are; tsv for resumo), and
    // where ("" for standard output); csv's field separator, 0 for the
    // locale's; the columns by their index in ItemListModel::resultColumns(),
    // all the fields when empty; the group columns, outermost first.
    QString format;
    QString outputFile;
    char separator = 0;
    std::vector<int> columns;
    std::vector<int> groups;

    // The search as it always printed: every field, tab-separated, no groups.
    bool plainSearch() const
    {
        return format.isEmpty() && outputFile.isEmpty() && columns.empty() && groups.empty();
    }

    // The format asked for with --formato (checked by parse()), tsv without.
    const ExportFormat &exportFormat() const;

    bool writesSomething() const
    {
        return !pdfFile.isEmpty() || !entriesFile.isEmpty() || !escpFile.isEmpty()
            || !printer.isEmpty();
    }
};

class UsageError
{
public:
    explicit UsageError(const QString &text)
        : message(text)
    { }
    QString message;
};

} // namespace Sobrela
