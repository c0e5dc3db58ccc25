#pragma once

#include "core/report/PageRenderer.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Sobrela {

// One page of a report on screen, at a zoom where 100 % is the paper's real
// size on the screen: white paper, black letters, drawn by PageRenderer. Only
// the lines that a paint event exposes are drawn, and no other page.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    struct Highlight
    {
        qsizetype entry = -1; // index in the report
        qsizetype from = 0; // characters of the text as drawn
        qsizetype length = 0;
    };

    explicit ReportPageView(QWidget *parent = nullptr);
    ~ReportPageView() override;

    void setPages(std::shared_ptr<const ReportPages> pages);
    const ReportPages *pages() const { return m_pages.get(); }
    void setPage(int page);
    int page() const { return m_page; }
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    void setHighlight(std::optional<Highlight> highlight);

    // Pixels per renderer unit at the given zoom on this screen.
    double scaleFor(int percent) const;
    // The paper at 100 %, in pixels.
    QSizeF paperAt100() const;
    // Where a highlight lies, in this widget's pixels.
    QRect highlightRect() const;

    QSize sizeHint() const override;

    // How many pages were drawn since the view was made (for checks that
    // pages not shown are not drawn).
    int pagesDrawn() const { return m_pagesDrawn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSize();

    std::shared_ptr<const ReportPages> m_pages;
    std::unique_ptr<PageRenderer> m_renderer;
    int m_page = 1;
    int m_zoom = 100;
    std::optional<Highlight> m_highlight;
    int m_pagesDrawn = 0;
};

} // namespace Sobrela
