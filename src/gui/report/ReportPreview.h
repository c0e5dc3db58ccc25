#pragma once

#include "ReportPageView.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace Sobrela {

class ReportPages;

// The preview "Relatório": a closed report shown page by page, modal and
// maximized, at the zoom of the report's settings (100 %) on page 1. It moves
// between pages (first, previous, next, last, a typed page number), zooms (in,
// out, page width, whole page), finds a word (highlighted; find next), saves
// the report to a file and opens a saved one, exports a PDF, and offers print
// and e-mail, which it only signals. Only the page shown is ever drawn.
//
// The actions are reachable by object name for scripts and tests: primeira,
// anterior, proxima, ultima, ampliar, reduzir, larguraPagina, paginaInteira,
// procurar, procurarProxima, gravar, abrir, pdf, imprimir, email, fechar.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(std::shared_ptr<const ReportPages> pages, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportPages &pages() const { return *m_pages; }
    int currentPage() const { return m_view->page(); }
    // The report's last page; at least 1, an empty report showing one blank page.
    int pageCount() const;
    int zoom() const { return m_view->zoom(); }
    ReportPageView *pageView() const { return m_view; }
    QAction *action(const char *name) const;

    void goToPage(int page);
    void firstPage() { goToPage(1); }
    void previousPage() { goToPage(currentPage() - 1); }
    void nextPage() { goToPage(currentPage() + 1); }
    void lastPage() { goToPage(pageCount()); }

    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 800;
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();
    void zoomToPageWidth();
    void zoomToWholePage();

    // Looks for the word, without regard to case, in the texts as drawn: find
    // from the start of the current page, findNext after the last match; both
    // go round the report once. A match is highlighted and brought into view.
    bool find(const QString &word);
    bool findNext();
    std::optional<ReportPageView::Highlight> match() const { return m_match; }

    // Throw Error with a message for the user. A report that cannot be opened
    // leaves the preview as it was.
    void saveTo(const QString &fileName) const;
    void openFrom(const QString &fileName);
    void exportPdf(const QString &fileName) const;

Q_SIGNALS:
    void printRequested();
    void sendMailRequested();

private:
    QAction *makeAction(
        const char *name, const QString &text, const QIcon &icon, const QKeySequence &shortcut);
    void buildControls();
    void setPages(std::shared_ptr<const ReportPages> pages);
    void showState();
    bool search(qsizetype startEntry, qsizetype startFrom);
    void askSave();
    void askOpen();
    void askPdf();
    void findFromBox();
    void warn(const QString &message);
    QString askFileName(
        bool save, const QString &caption, const QString &filter, const QString &suggested);

    std::shared_ptr<const ReportPages> m_pages;
    ReportPageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_findBox = nullptr;
    QString m_word;
    std::optional<ReportPageView::Highlight> m_match;
};

} // namespace Sobrela
