/*
 * A QListView that shows an optional footer widget in its viewport just after the last row,
 * scrolling with the rows. updateGeometries lengthens the contents by the footer's height and
 * placeFooter positions it, both after a geometry update and after each scroll. A layout request
 * in the viewport and the footer being shown or hidden both lead back to updateGeometries.
 * Building a view installs the accessibility factory, so assistive tools see the footer as the
 * list's last child.
 */
#include "sidebar/list/FooterListView.h"

#include "sidebar/list/FooterListAccessible.h"

#include <QEvent>

#include <algorithm>

FooterListView::FooterListView(QWidget* parent)
    : QListView(parent)
{
    FooterListAccessible::installFactory();
}

FooterListView::~FooterListView() = default;

void FooterListView::setFooter(QWidget* footer)
{
    // Setting the same footer again returns early, so it is not deleted.
    if (m_footer == footer) {
        return;
    }
    // The view owns its footer: the old one is deleted, and null removes the footer.
    delete m_footer;
    m_footer = footer;
    if (m_footer) {
        m_footer->setParent(viewport());
        // The filter catches the footer being shown or hidden so the layout follows it.
        m_footer->installEventFilter(this);
        FooterListAccessible::adoptFooter(*m_footer);
    }
    updateGeometries();
}

bool FooterListView::showsFooter() const
{
    return m_footer && !m_footer->isHidden();
}

void FooterListView::clickRow(const QModelIndex& index)
{
    if (index.isValid() && index.model() == model()) {
        setCurrentIndex(index);
        emit clicked(index);
    }
}

int FooterListView::rowsHeight() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    // One past the bottom of the last row; for example, a last row at y 80 with height 20 has
    // bottom 99, giving 100. With no rows it is 0.
    return rows > 0 ? rectForIndex(model()->index(rows - 1, modelColumn(), rootIndex())).bottom() + 1 : 0;
}

int FooterListView::footerHeight() const
{
    // The size hint is kept between the footer's minimum and maximum heights.
    return std::clamp(m_footer->sizeHint().height(), m_footer->minimumHeight(), m_footer->maximumHeight());
}

void FooterListView::updateGeometries()
{
    // The footer lengthens the contents before the scroll range is taken from them: a range set
    // short first would pull a list scrolled to its end back up.
    if (m_footer) {
        resizeContents(contentsSize().width(), rowsHeight() + (showsFooter() ? footerHeight() : 0));
    }
    QListView::updateGeometries();
    placeFooter();
}

void FooterListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeFooter();
}

void FooterListView::placeFooter()
{
    if (showsFooter()) {
        // The footer sits at the end of the rows, less the scroll offset; for example, 100 px of
        // rows scrolled by 30 puts it at y 70.
        m_footer->setGeometry(0, rowsHeight() - verticalOffset(), viewport()->width(), footerHeight());
    }
}

bool FooterListView::viewportEvent(QEvent* event)
{
    // The footer's size hint changed.
    if (event->type() == QEvent::LayoutRequest) {
        // The footer's size hint changed, so its height is measured again.
        updateGeometries();
    }
    return QListView::viewportEvent(event);
}

bool FooterListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_footer
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        updateGeometries();
    }
    return QListView::eventFilter(watched, event);
}
