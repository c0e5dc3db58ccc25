/*
 * Runs a report from opening to discarding. Abrir creates the pages in the shared ReportOwner,
 * Novapagina advances the page, the Imp methods pass through place into ReportPages, and Fechar
 * orders the pages, hands them to the presenter and discards them. Because the state lies in the
 * owner, an engine can write to or close a report that another one opened.
 */
#include "TRDprint.h"

#include "ReportError.h"
#include "ReportOwner.h"
#include "ReportPages.h"
#include "ReportPresenter.h"

namespace Sobrela {

namespace {

ReportError notOpen(const char *number, const char *operation)
{
    return ReportError(TRDprint::tr("Erro #%1 - (%2) Relatório não foi aberto...")
                           .arg(QLatin1String(number), QLatin1String(operation)));
}

} // namespace

QString TRDprint::erroJaAberto()
{
    return tr("Erro #01 - (ABRIR) Relatório já foi aberto...");
}

TRDprint::TRDprint(std::shared_ptr<ReportOwner> owner, QObject *parent)
    : QObject(parent)
    , m_owner(std::move(owner))
{
    Q_ASSERT(m_owner);
}

TRDprint::~TRDprint()
{
    // An engine that only wrote to another's report leaves it open when it is destroyed.
    if (m_owner->m_pages && m_owner->m_opener == this)
        closeReport();
}

void TRDprint::closeReport()
{
    // Drops just the owner's reference; a presenter that kept the shared pointer still has the
    // pages.
    m_owner->m_pages.reset();
    m_owner->m_page = 1;
    m_owner->m_opener = nullptr;
}

void TRDprint::setPresenter(std::unique_ptr<ReportPresenter> presenter)
{
    m_presenter = std::move(presenter);
}

void TRDprint::firePage(int page)
{
    if (OnNewPage)
        OnNewPage(*this, page);
}

void TRDprint::Abrir()
{
    if (m_owner->reportOpen())
        throw ReportError(erroJaAberto());
    // Comes before the owner is changed, so an exception here leaves no report open.
    printSetup.beginReport(settings);
    m_owner->m_pages = std::make_shared<ReportPages>(settings);
    m_owner->m_page = 1;
    m_owner->m_opener = this;
    // Comes last, so that the handler can already place texts on page 1.
    firePage(1);
}

int TRDprint::Novapagina()
{
    ReportOwner &open = *m_owner;
    if (!open.reportOpen())
        throw notOpen("02", "NOVAPAGINA");
    if (open.m_page >= ReportPages::MaxPage) {
        // The first call on page 9999 moves to 10000 and throws; later calls return -1. The page
        // must change before the throw, since place uses it to drop further texts.
        if (open.m_page == ReportPages::MaxPage) {
            // Told once; the report then stops at its last page.
            open.m_page = ReportPages::MaxPage + 1;
            throw ReportError(
                tr("Erro #05 - (NOVAPAGINA) O relatório chegou ao limite de %1 páginas...")
                    .arg(ReportPages::MaxPage));
        }
        return -1;
    }
    ++open.m_page;
    firePage(open.m_page);
    return open.m_page;
}

void TRDprint::place(const char *operation, TextPlacement::Alignment alignment, int line,
    int column, const QString &text, TTipoFonte style, TColor color)
{
    const ReportOwner &open = *m_owner;
    if (!open.reportOpen())
        throw notOpen("03", operation);
    if (text.isEmpty())
        return;
    const int start
        = TextPlacement::startColumn(alignment, column, static_cast<int>(text.size()), style);
    // The record holds the column in 8 bits, so a wider page still stops at 255.
    const int columns
        = std::min(open.m_pages->settings().TamanhoQteColunas, int(ReportPages::MaxColumn));
    // Texts that start off the page are dropped without an error: with 96 columns, a start of 97
    // is ignored. These checks also meet the limits that ReportPages::add expects of its caller.
    if (line < 1 || line > ReportPages::MaxLine || start < 1 || start > columns
        || open.m_page > ReportPages::MaxPage)
        return;
    open.m_pages->add(open.m_page, line, start, style, alignment, color, text);
}

void TRDprint::ImpF(int Linha, int Coluna, const QString &texto, TTipoFonte Fonte, TColor Cor)
{
    place("IMPF", TextPlacement::Alignment::Left, Linha, Coluna, texto, Fonte, Cor);
}

void TRDprint::Imp(int Linha, int Coluna, const QString &texto, TColor Cor)
{
    place("IMP", TextPlacement::Alignment::Left, Linha, Coluna, texto, TTipoFonte(), Cor);
}

void TRDprint::ImpD(int Linha, int Coluna, const QString &texto, TTipoFonte Fonte, TColor Cor)
{
    place("IMPD", TextPlacement::Alignment::Right, Linha, Coluna, texto, Fonte, Cor);
}

void TRDprint::ImpC(int Linha, int Coluna, const QString &texto, TTipoFonte Fonte, TColor Cor)
{
    place("IMPC", TextPlacement::Alignment::Center, Linha, Coluna, texto, Fonte, Cor);
}

void TRDprint::Fechar()
{
    if (!m_owner->reportOpen())
        throw notOpen("04", "FECHAR");
    // The report stays open while it is shown and goes afterwards, also when
    // showing it fails.
    struct Discard
    {
        TRDprint &engine;
        ~Discard() { engine.closeReport(); }
    } discard { *this };
    std::shared_ptr<ReportPages> pages = m_owner->m_pages;
    // Must precede the presenter, which gets the entries in order. Until it returns, Abrir on any
    // engine sharing the owner throws.
    pages->finish();
    if (m_presenter) {
        if (printSetup.preview)
            m_presenter->showReport(*this, pages);
        else
            m_presenter->printReport(*this, pages);
    }
}

bool TRDprint::reportOpen() const
{
    return m_owner->reportOpen();
}

int TRDprint::currentPage() const
{
    return m_owner->currentPage();
}

const ReportPages *TRDprint::openReport() const
{
    // The caller does not own the pages; closeReport may destroy them.
    return m_owner->openReport();
}

} // namespace Sobrela
