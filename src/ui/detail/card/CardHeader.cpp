/*
 * Builds the card's header as one horizontal row: the thinking row (an activity indicator next to
 * a run clock) and the copy and export buttons on the left, a stretch, then the regenerate and
 * stop symbol buttons on the right. display() turns the flags of InsightCardState::Shown into
 * visibility, and either points the clock at the window's running run or stops it on the idle
 * text. The copy button's text, icon and tint follow m_showCopiedAlert, which confirmCopy() sets
 * and a single-shot timer clears. Palette and language changes arrive through changeEvent, and
 * both paths end in updateCopyButton, so both buttons get fresh colours and words.
 */
#include "detail/card/CardHeader.h"

#include "common/ActivityIndicator.h"
#include "common/ButtonStyle.h"
#include "common/Icons.h"
#include "common/Theme.h"
#include "detail/run/RunClock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A borderless symbol button whose tooltip names it.
QToolButton* iconButton(QStringView symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(symbol, Theme::Color::Secondary));
    // Strong focus lets Tab reach the symbol buttons as well as a click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A symbol alone: its tip and what a screen reader says are its name.
void nameIconButton(QToolButton& button, const QString& name)
{
    // Called from retranslate, so the tip and the spoken name follow a change of language.
    button.setToolTip(name);
    button.setAccessibleName(name);
}

} // namespace

CardHeader::CardHeader(QWidget* parent)
    : QWidget(parent)
{
    // Left slot, flexible space, right slot.
    auto* header = new QHBoxLayout(this);
    header->setContentsMargins(0, 0, 0, 0);
    // The indicator and the clock share one container, so a single setVisible in display() hides
    // or shows both.
    m_thinkingRow = new QWidget(this);
    m_thinkingRow->setObjectName(u"thinkingRow"_s);
    auto* thinking = new QHBoxLayout(m_thinkingRow);
    thinking->setContentsMargins(0, 0, 0, 0);
    thinking->setSpacing(8);
    auto* indicator = new ActivityIndicator(m_thinkingRow, 14);
    m_thinkingClock = new RunClock(u"thinkingClock"_s, m_thinkingRow);
    m_thinkingClock->setObjectName(u"thinkingLabel"_s);
    m_thinkingClock->setFont(Theme::font(Theme::Font::Subheadline));
    indicator->setDescribingLabel(m_thinkingClock);
    thinking->addWidget(indicator);
    thinking->addWidget(m_thinkingClock);

    m_copyButton = new QPushButton(this);
    m_copyButton->setObjectName(u"copyButton"_s);
    m_copyButton->setFont(Theme::font(Theme::Font::Caption));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_exportButton = new QPushButton(this);
    m_exportButton->setObjectName(u"exportButton"_s);
    m_exportButton->setFont(Theme::font(Theme::Font::Caption));
    m_exportButton->setCursor(Qt::PointingHandCursor);
    m_regenerateButton = iconButton(u"arrow.clockwise", this);
    m_regenerateButton->setObjectName(u"regenerateButton"_s);
    m_stopButton = iconButton(u"stop.fill", this);
    m_stopButton->setObjectName(u"stopButton"_s);
    // Smaller than the other symbols: at full size a filled square reads as a check box.
    m_stopButton->setIconSize(QSize(11, 11));
    // shown() never shows the stop and regenerate buttons together, so giving stop the same size
    // keeps the header's right edge in place when one replaces the other.
    m_stopButton->setFixedSize(m_regenerateButton->sizeHint());
    header->addWidget(m_thinkingRow);
    header->addWidget(m_copyButton);
    header->addWidget(m_exportButton);
    // The stretch pushes regenerate and stop to the right edge, whatever shows on the left.
    header->addStretch();
    header->addWidget(m_regenerateButton);
    header->addWidget(m_stopButton);

    connect(m_copyButton, &QPushButton::clicked, this, &CardHeader::copyClicked);
    connect(m_exportButton, &QPushButton::clicked, this, &CardHeader::exportClicked);
    connect(m_regenerateButton, &QToolButton::clicked, this, &CardHeader::regenerateClicked);
    connect(m_stopButton, &QToolButton::clicked, this, &CardHeader::stopClicked);
    // Both calls end in updateCopyButton. retranslate also puts the idle text on the clock, which
    // does not count yet.
    updateColours();
    retranslate();
}

CardHeader::~CardHeader() = default;

void CardHeader::display(const InsightCardState::Shown& show, const std::optional<AnalysisRun>& windowRun)
{
    m_thinkingRow->setVisible(show.thinkingRow);
    m_copyButton->setVisible(show.copyButton);
    m_exportButton->setVisible(show.exportButton);
    m_stopButton->setVisible(show.stopButton);
    m_regenerateButton->setVisible(show.regenerateButton);
    // The flags come from InsightCardState::shown; show.header is false when none of the four
    // parts shows, and then the whole header hides.
    setVisible(show.header);
    // Where the card's own run is and for how long.
    if (show.thinkingRow && windowRun && windowRun->isRunning()) {
        m_thinkingClock->setRun(windowRun->phase, windowRun->clock);
    } else {
        m_thinkingClock->stop(idleText());
    }
}

QString CardHeader::idleText()
{
    return tr("Quarnel 正在深度思考中...");
}

void CardHeader::confirmCopy()
{
    // Each press starts its own timer. With 2000 ms, a press at 0 and another at 1500 ms leave the
    // alert from 0 to 2000. The second timer, at 3500, finds it already off. The timer belongs to
    // this widget, so it does not fire after the header is gone.
    setShowCopiedAlert(true);
    QTimer::singleShot(copiedConfirmationMs, this, [this] { setShowCopiedAlert(false); });
}

void CardHeader::setShowCopiedAlert(bool show)
{
    // The early return skips restyling when nothing changed, for example when a later timer fires
    // after an earlier one already cleared the alert.
    if (show == m_showCopiedAlert) {
        return;
    }
    m_showCopiedAlert = show;
    updateCopyButton();
}

void CardHeader::updateCopyButton()
{
    const QPalette& p = palette();
    // Green while confirming, blue otherwise. The focus ring stays blue at 0.6 opacity in both
    // states.
    const Theme::Color tint = m_showCopiedAlert ? Theme::Color::Green : Theme::Color::Blue;
    m_copyButton->setText(m_showCopiedAlert ? tr("已复制") : tr("复制报告"));
    m_copyButton->setIcon(
        Icons::icon(m_showCopiedAlert ? u"checkmark" : u"doc.on.doc", tint, Icons::Weight::Bold));
    const QColor colour = Theme::color(tint, p);
    const QColor focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.6);
    m_copyButton->setStyleSheet(ButtonStyle::tinted(colour, focusRing).styleSheet());
    // The export button is restyled here too, so a palette change reaches both buttons through one
    // path.
    const QColor blue = Theme::color(Theme::Color::Blue, p);
    m_exportButton->setIcon(Icons::icon(u"square.and.arrow.down", blue, Icons::Weight::Bold));
    m_exportButton->setStyleSheet(ButtonStyle::tinted(blue, focusRing).styleSheet());
}

void CardHeader::updateColours()
{
    Theme::setPaletteColor(
        m_thinkingClock, QPalette::WindowText, Theme::color(Theme::Color::Secondary, palette()));
    updateCopyButton();
}

void CardHeader::changeEvent(QEvent* event)
{
    // Both kinds of change are handled before the base class sees the event.
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void CardHeader::retranslate()
{
    // Stopping a counting clock would end its display of the running run, so the idle text is only
    // put back when it is not counting.
    if (!m_thinkingClock->isCounting()) {
        m_thinkingClock->stop(idleText());
    }
    m_exportButton->setText(tr("导出…"));
    m_exportButton->setAccessibleName(tr("导出分析"));
    m_exportButton->setToolTip(tr("导出为 Markdown、PDF 或 HTML"));
    nameIconButton(*m_regenerateButton, tr("重新生成"));
    nameIconButton(*m_stopButton, tr("停止生成"));
    // The copy button's words depend on m_showCopiedAlert, so they are translated in whichever
    // state the button is in.
    updateCopyButton();
}
