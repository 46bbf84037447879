/*
 * Builds the load-more footer: a flat button centred between two stretches, with an activity
 * spinner laid out inside the button so it can take the text's place without resizing anything.
 * Clicks re-emit as loadMoreRequested. setLoading moves focus off the button before disabling it,
 * then swaps the text for the spinner. retranslate fixes the button's minimum width from its text.
 * The button's event filter scrolls the surrounding scroll area when the button gains focus, and
 * sizeHint reports the row height set from outside.
 */
#include "sidebar/list/LoadMoreFooter.h"

#include "common/ActivityIndicator.h"
#include "common/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int spinnerDiameter = 14;

} // namespace

LoadMoreFooter::LoadMoreFooter(QWidget& focusFallback, QWidget* parent)
    : QWidget(parent)
    , m_focusFallback(focusFallback)
    , m_button(new QPushButton)
{
    setObjectName(u"loadMoreFooter"_s);
    m_button->setObjectName(u"loadMoreButton"_s);
    m_button->setFont(Theme::font(Theme::Font::Caption));
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    // The layout on the button itself centres the spinner on the button's face.
    auto* spinnerLayout = new QHBoxLayout(m_button);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ActivityIndicator(m_button, spinnerDiameter);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->setVisible(false);
    connect(m_button, &QPushButton::clicked, this, &LoadMoreFooter::loadMoreRequested);
    m_button->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_button);
    layout->addStretch(1);
    retranslate();
}

LoadMoreFooter::~LoadMoreFooter()
{
    // Detaches the filter before the button is destroyed with the other children, so no event from
    // its teardown reaches this footer's eventFilter.
    m_button->removeEventFilter(this);
}

bool LoadMoreFooter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button && event->type() == QEvent::FocusIn) {
        scrollIntoView();
    }
    // The focus event still goes on to the button; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

void LoadMoreFooter::scrollIntoView()
{
    QWidget* parent = parentWidget();
    // Scrolls only when the footer sits directly in a scroll area's viewport; any other parent
    // leaves scrolling alone.
    auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    if (!area || area->viewport() != parent) {
        return;
    }
    const QRect shown = area->viewport()->rect();
    const QRect here = geometry();
    QScrollBar* bar = area->verticalScrollBar();
    // Geometry is in viewport coordinates, so the overhang is the distance to scroll. Example: a
    // footer whose bottom is at y 520, in a viewport whose bottom is 499, moves the bar down by
    // 21.
    if (here.bottom() > shown.bottom()) {
        bar->setValue(bar->value() + here.bottom() - shown.bottom());
    } else if (here.top() < shown.top()) {
        bar->setValue(bar->value() + here.top() - shown.top());
    }
}

void LoadMoreFooter::setLoading(bool loading)
{
    // Set first: retranslate reads m_loading to decide whether the text stays.
    m_loading = loading;
    // A disabled button passes its focus on along the chain, which would land in a field far from
    // here.
    if (loading && m_button->hasFocus()) {
        m_focusFallback.setFocus();
    }
    m_button->setEnabled(!loading);
    m_button->setText(loading ? QString() : tr("加载更多案例"));
    m_spinner->setVisible(loading);
}

void LoadMoreFooter::setRowHeight(int height)
{
    if (m_rowHeight != height) {
        m_rowHeight = height;
        // updateGeometry tells the layout holding the footer that its size hint changed; an equal
        // height skips a needless relayout.
        updateGeometry();
    }
}

QSize LoadMoreFooter::sizeHint() const
{
    // The width comes from the layout. The height comes only from setRowHeight and stays 0 until
    // that is called.
    return {QWidget::sizeHint().width(), m_rowHeight};
}

void LoadMoreFooter::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void LoadMoreFooter::retranslate()
{
    m_button->setAccessibleName(tr("加载更多案例"));
    m_spinner->setAccessibleName(tr("正在加载更多案例"));
    // Keeps its width while the spinner stands in for the text.
    m_button->setText(tr("加载更多案例"));
    m_button->setMinimumWidth(0);
    m_button->setMinimumWidth(m_button->sizeHint().width());
    // The width was measured on the real text, so while loading the text goes straight back out
    // and the spinner alone fills the same width.
    if (m_loading) {
        m_button->setText(QString());
    }
}
