/*
 * Lays texts onto the pages of one report at a time. The open report sits in a static slot that
 * every TRDprint object shares, so one instance can print on or close what another opened. Abrir
 * fills the slot, the Imp calls all go through place to the current page, Novapagina moves on a
 * page, and Fechar finishes the pages, hands them to the presenter if there is one and empties the
 * slot. Printing, paging or closing with no report open shows a numbered error.
 */
#include "TRDprint.h"

#include "ReportPages.h"
#include "ReportPresenter.h"

#include <QDebug>

namespace {

// The one open report of the program.
struct OpenReport
{
    std::shared_ptr<ReportPages> pages;
    int page = 1; // above ReportPages::MaxPage once the limit was passed
    // Compared by address only: the report goes when this object is destroyed.
    const TRDprint *opener = nullptr;
};

// Returned by reference so that callers can fill or empty the slot itself.
std::unique_ptr<OpenReport> &openReportSlot()
{
    static std::unique_ptr<OpenReport> report;
    return report;
}

QString notOpen(const char *number, const char *operation)
{
    return QStringLiteral("Erro #%1 - (%2) Relatório não foi aberto...")
        .arg(QLatin1String(number), QLatin1String(operation));
}

} // namespace

const QString TRDprint::ErroJaAberto
    = QStringLiteral("Erro #01 - (ABRIR) Relatório já foi aberto...");

TRDprint::TRDprint(QObject *parent)
    : QObject(parent)
{ }

TRDprint::~TRDprint()
{
    // An opener that ends before Fechar takes its report along; otherwise the slot would stay full
    // and the next Abrir would be refused.
    std::unique_ptr<OpenReport> &open = openReportSlot();
    if (open && open->opener == this)
        open.reset();
}

void TRDprint::setPresenter(std::unique_ptr<ReportPresenter> presenter)
{
    m_presenter = std::move(presenter);
}

void TRDprint::showError(const QString &message)
{
    if (m_presenter)
        m_presenter->showError(message);
    else
        qWarning().noquote() << message;
}

void TRDprint::firePage(int page)
{
    if (OnNewPage)
        OnNewPage(*this, page);
}

bool TRDprint::Abrir()
{
    std::unique_ptr<OpenReport> &open = openReportSlot();
    if (open) {
        showError(ErroJaAberto);
        return false;
    }
    printSetup.beginReport(settings);
    open = std::make_unique<OpenReport>();
    open->pages = std::make_shared<ReportPages>(settings);
    open->opener = this;
    // Fired once the slot is filled, so that an OnNewPage handler can already print on page 1.
    firePage(1);
    return true;
}

int TRDprint::Novapagina()
{
    OpenReport *open = openReportSlot().get();
    if (!open) {
        showError(notOpen("02", "NOVAPAGINA"));
        return -1;
    }
    // The first call on the last page moves page to MaxPage + 1 and shows the error; later calls
    // only return -1. The extra value also makes place drop further texts instead of printing them
    // over the last page.
    if (open->page >= ReportPages::MaxPage) {
        if (open->page == ReportPages::MaxPage) {
            open->page = ReportPages::MaxPage + 1;
            showError(QStringLiteral("Erro #05 - (NOVAPAGINA) O relatório chegou ao limite de %1 "
                                     "páginas...")
                          .arg(ReportPages::MaxPage));
        }
        return -1;
    }
    ++open->page;
    firePage(open->page);
    return open->page;
}

void TRDprint::place(const char *operation, TextPlacement::Alignment alignment, int line,
    int column, const QString &text, TTipoFonte style, TColor color)
{
    OpenReport *open = openReportSlot().get();
    if (!open) {
        showError(notOpen("03", operation));
        return;
    }
    if (text.isEmpty())
        return;
    const int start
        = TextPlacement::startColumn(alignment, column, static_cast<int>(text.size()), style);
    // The narrower limit wins: with 96 columns in the settings, a text starting at column 97 is
    // dropped without a message.
    const int columns
        = std::min(open->pages->settings().TamanhoQteColunas, int(ReportPages::MaxColumn));
    if (line < 1 || line > ReportPages::MaxLine || start < 1 || start > columns
        || open->page > ReportPages::MaxPage)
        return;
    open->pages->add(open->page, line, start, style, alignment, color, text);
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

bool TRDprint::Fechar()
{
    std::unique_ptr<OpenReport> &open = openReportSlot();
    if (!open) {
        showError(notOpen("04", "FECHAR"));
        return false;
    }
    // The report stays open while it is shown and goes afterwards, also when
    // showing it fails.
    struct Discard
    {
        std::unique_ptr<OpenReport> &slot;
        ~Discard() { slot.reset(); }
    } discard { open };
    // A second owner, so the pages outlive the slot if it is emptied while they are shown.
    std::shared_ptr<ReportPages> pages = open->pages;
    pages->finish();
    if (m_presenter) {
        if (printSetup.preview)
            m_presenter->showReport(*this, pages);
        else
            m_presenter->printReport(*this, pages);
    }
    return true;
}

bool TRDprint::reportOpen()
{
    return openReportSlot() != nullptr;
}

int TRDprint::currentPage()
{
    const OpenReport *open = openReportSlot().get();
    return open ? std::min(open->page, int(ReportPages::MaxPage)) : 0;
}

const ReportPages *TRDprint::openReport()
{
    const OpenReport *open = openReportSlot().get();
    // Borrowed: the report keeps ownership, so do not hold the pointer past Fechar.
    return open ? open->pages.get() : nullptr;
}
