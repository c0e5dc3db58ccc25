#pragma once

#include "core/data/ResultSet.h"
#include "core/search/ItemRow.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace Sobrela {

// An item of the grid's fixtures: what the tests vary; the other fields of
// the item row are fixed (unit price 5.00, product "Arroz").
struct FixtureItem
{
    qint64 numped;
    QDate date;
    std::optional<QString> tabela;
    QString prazo;
    QString cliente;
    double qt;
    std::optional<double> ptabela;
};

// The items as the search would return them, in the item row's columns.
inline ResultSet fixtureItemRows(const QList<FixtureItem> &items)
{
    auto appendText = [](ResultSet &r, int column, const QString &text) {
        const QByteArray bytes = text.toUtf8();
        r.appendText(column, bytes.constData(), static_cast<size_t>(bytes.size()));
    };
    ResultSet r;
    for (const ItemRow::Column &c : ItemRow::columns())
        r.addColumn(QString::fromLatin1(c.name), c.type);
    for (const FixtureItem &i : items) {
        r.appendDouble(0, 5.0);
        r.appendDate(1, i.date);
        r.appendInt32(2, 1);
        r.appendInt64(3, i.numped);
        r.appendInt64(4, 100);
        appendText(r, 5, i.cliente);
        r.appendInt64(6, i.numped * 10);
        r.appendInt32(7, 1);
        r.appendInt32(8, 10);
        appendText(r, 9, QStringLiteral("Arroz"));
        r.appendDouble(10, i.qt);
        if (i.ptabela) {
            r.appendDouble(11, *i.ptabela);
            r.appendDouble(12, 5.0);
            r.appendDouble(13, i.qt * (5.0 - *i.ptabela));
        } else {
            r.appendNull(11);
            r.appendDouble(12, 5.0);
            r.appendNull(13);
        }
        if (i.tabela)
            appendText(r, 14, *i.tabela);
        else
            r.appendNull(14);
        appendText(r, 15, i.prazo);
        r.appendDouble(16, 0.0);
        r.endRow();
    }
    return r;
}

} // namespace Sobrela
