#include "detail/run/StopBar.h"

#include "common/ActivityIndicator.h"
#include "common/ButtonStyle.h"
#include "common/Icons.h"
#include "common/Theme.h"
#include "detail/run/RunClock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

StopBar::StopBar(QWidget* parent)
    : QWidget(parent)
    , m_clock(new RunClock(u"stopBarClock"_s, this))
    , m_stop(new QPushButton(this))
{
    setObjectName(u"stopBar"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(8);
    auto* indicator = new ActivityIndicator(this, 14);
    indicator->setDescribingLabel(m_clock);
    layout->addWidget(indicator);
    m_clock->setObjectName(u"stopBarProgress"_s);
    m_clock->setFont(Theme::font(Theme::Font::Subheadline));
    layout->addWidget(m_clock, 1);
    m_stop->setObjectName(u"stopBarButton"_s);
    m_stop->setFont(Theme::font(Theme::Font::Caption));
    m_stop->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_stop);
    connect(m_stop, &QPushButton::clicked, this, &StopBar::stopClicked);
    updateColours();
    retranslate();
}

void StopBar::setRun(const AnalysisRun& run)
{
    m_clock->setRun(run.phase, run.clock);
}

void StopBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void StopBar::retranslate()
{
    m_stop->setText(tr("停止生成"));
    m_stop->setAccessibleName(tr("停止生成"));
}

void StopBar::paintEvent(QPaintEvent* /*event*/)
{
    // The window's ground with a hairline above, so the text scrolling under it ends cleanly.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::Color::WindowBackground, palette()));
    painter.setPen(QPen(Theme::color(Theme::Color::Separator, palette()), 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

void StopBar::updateColours()
{
    const QPalette& p = palette();
    Theme::setPaletteColor(m_clock, QPalette::WindowText, Theme::color(Theme::Color::Secondary, p));
    const QColor red = Theme::color(Theme::Color::Red, p);
    const QColor focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.6);
    m_stop->setStyleSheet(ButtonStyle::tinted(red, focusRing).styleSheet());
    m_stop->setIcon(Icons::icon(u"stop.fill", red));
    m_stop->setIconSize(QSize(9, 9));
    update();
}
