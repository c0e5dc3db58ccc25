#include "MarginReport.h"

#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/report/PageTokens.h"
#include "core/report/ReportError.h"
#include "core/report/ReportPresenter.h"
#include "core/report/TRDprint.h"

#include <QDebug>

namespace Sobrela {

namespace {

const TTipoFonte Title { Fonte::negrito, Fonte::comp12 };
const TTipoFonte Small { Fonte::comp17 };
const TTipoFonte SmallBold { Fonte::negrito, Fonte::comp17 };
const TTipoFonte Tiny { Fonte::comp20 };

// Spaces in front up to 10 characters; a longer text stays whole.
QString fillTo10(const QString &text)
{
    // A 4-character text gets 6 blanks in front; an empty one, as from a null quantity, becomes 10
    // blanks.
    return text.size() >= 10 ? text : QString(10 - text.size(), QLatin1Char(' ')) + text;
}

} // namespace

// The fields are looked up by name once, here, and then read for each row. The engine and the
// query are held by reference, so both must outlive this object.
MarginReport::MarginReport(TRDprint &engine, SqlQuery &items)
    : m_engine(engine)
    , m_items(items)
    , m_numped(items.fieldByName(QStringLiteral("numped")))
    , m_dtpedido(items.fieldByName(QStringLiteral("dtpedido")))
    , m_cliente(items.fieldByName(QStringLiteral("cliente")))
    , m_codprod(items.fieldByName(QStringLiteral("codprod")))
    , m_descricao(items.fieldByName(QStringLiteral("descricao")))
    , m_qt(items.fieldByName(QStringLiteral("qt")))
    , m_ptabela(items.fieldByName(QStringLiteral("ptabela")))
    , m_punit(items.fieldByName(QStringLiteral("punit")))
    , m_sobrela(items.fieldByName(QStringLiteral("SOBRELA")))
{ }

void MarginReport::print(const QString &traco, const Totals &totals)
{
    linha = 6;
    try {
        m_engine.Abrir();
    } catch (const ReportError &refused) {
        // An earlier operation left its report open; the lines go into that
        // report. The refusal is told twice, as the user has always seen it
        // when the program retried the open.
        tell(refused);
        tell(refused);
    }
    // An empty result set skips the loop, and the rule line and totals are still printed.
    while (!m_items.eof()) {
        placeDetail();
        advance();
        m_items.next();
    }
    // The last advance already left linha on a free line, on a new page if need be, so no check is
    // needed here.
    m_engine.Imp(linha, 1, traco);
    advance();
    m_engine.ImpF(linha, 1, totals.salesCaption, Small);
    m_engine.ImpD(linha, 30, totals.salesText, SmallBold);
    advance();
    m_engine.ImpF(linha, 1, totals.sobrelaCaption, Small);
    m_engine.ImpD(linha, 30, totals.sobrelaText, SmallBold);
    // No advance follows the last total, as it could begin a page with nothing on it.
    m_engine.Fechar();
}

void MarginReport::advance()
{
    ++linha;
    if (linha > m_engine.settings.TamanhoQteLinhas) {
        try {
            m_engine.Novapagina();
        } catch (const ReportError &limit) {
            tell(limit); // the report stops at its last page; later lines are dropped
        }
        linha = 6;
    }
}

void MarginReport::tell(const ReportError &error)
{
    if (ReportPresenter *presenter = m_engine.presenter())
        presenter->showError(error.message());
    else
        qWarning().noquote() << error.message();
}

void MarginReport::placeDetail()
{
    // A null column gives an empty text; a null price reads as zero.
    m_engine.ImpF(
        linha, 1, m_numped.isNull() ? QString() : QString::number(m_numped.asLargeInt()), Small);
    m_engine.ImpF(linha, 8,
        m_dtpedido.isNull() ? QString() : DisplayFormat::shortDate(m_dtpedido.asDate()), Small);
    m_engine.ImpF(linha, 16, m_cliente.asString().left(20), Small);
    m_engine.ImpF(
        linha, 35, m_codprod.isNull() ? QString() : QString::number(m_codprod.asInteger()), Small);
    m_engine.ImpF(linha, 44, m_descricao.asString().left(30), Small);
    // The quantity shows just the decimals it has, 2.5 with one and 3 with none, while the prices
    // below have two.
    m_engine.ImpD(linha, 71,
        fillTo10(m_qt.isNull() ? QString() : DisplayFormat::general(m_qt.asFloat())), Small);
    m_engine.ImpD(linha, 78, fillTo10(DisplayFormat::amount(m_ptabela.asFloat())), Small);
    m_engine.ImpD(linha, 86, fillTo10(DisplayFormat::amount(m_punit.asFloat())), Small);
    m_engine.ImpD(linha, 96, fillTo10(DisplayFormat::amount(m_sobrela.asFloat())), Small);
}

void MarginReport::placeHeader(TRDprint &engine, int Pagina, QDate firstDay, QDate lastDay,
    const QDateTime &printedAt, const QString &traco, const QLocale &locale)
{
    engine.ImpC(1, 48, tr("RELAÇÃO DE \"SOBRELA\""), Title);
    engine.ImpC(2, 48,
        tr("PERÍODO: %1 A %2")
            .arg(DisplayFormat::shortDate(firstDay, locale),
                DisplayFormat::shortDate(lastDay, locale)),
        Small);
    engine.ImpD(2, 96,
        tr("IMPRESSO EM: %1 %2")
            .arg(DisplayFormat::shortDate(printedAt.date(), locale),
                PageTokens::longTime(printedAt.time(), locale)),
        Tiny);
    // arg replaces %1 only; &page& goes to the engine as plain text.
    engine.ImpD(3, 96, tr("PÁGINA: %1 de &page&").arg(Pagina), Tiny);
    engine.ImpF(4, 1, tr("PEDIDO"), SmallBold);
    engine.ImpF(4, 8, tr("DATA"), SmallBold);
    engine.ImpF(4, 16, tr("CLIENTE"), SmallBold);
    engine.ImpF(4, 35, tr("CÓDIGO"), SmallBold);
    engine.ImpF(4, 44, tr("DESCRIÇÃO"), SmallBold);
    // The four numeric titles are padded to 10 characters, the width fillTo10 gives the values
    // beneath them.
    engine.ImpD(4, 71, tr("     QTDE."), SmallBold);
    engine.ImpD(4, 78, tr("  P.TABELA"), SmallBold);
    engine.ImpD(4, 86, tr("     PREÇO"), SmallBold);
    engine.ImpD(4, 96, tr("   SOBRELA"), SmallBold);
    engine.Imp(5, 1, traco);
}

} // namespace Sobrela
