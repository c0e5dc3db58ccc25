#pragma once

#include "PrintSetup.h"
#include "ReportSettings.h"
#include "TColor.h"
#include "TextPlacement.h"
#include "TTipoFonte.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace Sobrela {

class ReportOwner;
class ReportPages;
class ReportPresenter;

// The line-and-column report engine. A report is opened with Abrir, filled
// page by page with texts placed at a line and a column (ImpF, Imp, ImpD,
// ImpC; Novapagina begins the next page) and closed with Fechar, which hands
// it to the presenter (the modal preview in the program, or printing at once
// when the preview option is off) and then discards it.
//
// One report can be open per ReportOwner. The program creates one owner and
// hands it to every component, so the open report belongs to the program,
// not to one component, and every component places into it.
// Errors are thrown as ReportError, and the operation that throws changes
// nothing. What an OnNewPage handler or the presenter throws passes through
// to the caller; the report then stays open (Fechar discards it in any case).
class TRDprint : public QObject
{
    Q_OBJECT
public:
    using NewPageEvent = std::function<void(TRDprint &Sender, int Pagina)>;

    // "Erro #01 - (ABRIR) Relatório já foi aberto..."
    static QString erroJaAberto();

    explicit TRDprint(std::shared_ptr<ReportOwner> owner, QObject *parent = nullptr);
    // Discards the open report if this component opened it.
    ~TRDprint() override;

    // Taken by the report at Abrir; later changes do not touch an open report.
    ReportSettings settings;
    // The printer, its family, the preview option and the pages and copies
    // of the next print; started at every Abrir (see PrintSetup).
    PrintSetup printSetup;
    // Fired by Abrir for page 1 and by Novapagina for the page it begins,
    // after the page has become current and before anything is placed on it.
    NewPageEvent OnNewPage;

    // Holds the open report; shared with the program's other engines.
    const std::shared_ptr<ReportOwner> &owner() const { return m_owner; }

    // Owns the presenter; without one, a closed report is dropped.
    void setPresenter(std::unique_ptr<ReportPresenter> presenter);
    ReportPresenter *presenter() const { return m_presenter.get(); }

    // Starts a new, empty report on page 1 and fires OnNewPage(1). With a
    // report already open: throws ReportError(erroJaAberto()).
    void Abrir();
    // Makes the next page current, fires OnNewPage with its number and
    // returns it. Throws ReportError when no report is open, and on the first
    // call past page 9999; later calls then return -1, and later texts are
    // dropped.
    int Novapagina();
    // Place a text on the current page: left-aligned from the column (ImpF,
    // Imp in the default style), ending at it (ImpD), centred on it (ImpC).
    // The start column follows TextPlacement. An empty text is not stored; a
    // text at a line outside 1..999 or starting outside 1..TamanhoQteColunas
    // is dropped without a message. They throw ReportError when no report is
    // open.
    void ImpF(int Linha, int Coluna, const QString &texto, TTipoFonte Fonte, TColor Cor = clNone);
    void Imp(int Linha, int Coluna, const QString &texto, TColor Cor = clNone);
    void ImpD(int Linha, int Coluna, const QString &texto, TTipoFonte Fonte, TColor Cor = clNone);
    void ImpC(int Linha, int Coluna, const QString &texto, TTipoFonte Fonte, TColor Cor = clNone);
    // Hands the report to the presenter, to be shown in the preview or, with
    // the preview option off, printed at once; then discards it. Throws
    // ReportError when no report is open.
    void Fechar();

    // Whether a report is open in this engine's owner, by any engine.
    bool reportOpen() const;
    // The current page of the open report; 0 when none is open.
    int currentPage() const;
    // The open report, for inspection; null when none is open.
    const ReportPages *openReport() const;

Q_SIGNALS:
    // Raised by the preview's e-mail button; this program does not handle it.
    void OnSendMail();

private:
    void place(const char *operation, TextPlacement::Alignment alignment, int line, int column,
        const QString &text, TTipoFonte style, TColor color);
    void firePage(int page);
    void closeReport();

    std::shared_ptr<ReportOwner> m_owner;
    std::unique_ptr<ReportPresenter> m_presenter;
};

} // namespace Sobrela
