/*
 * Builds the bar under an analysis card: a mark, older and newer buttons around a position label,
 * then the copy, export and regenerate buttons. display() applies what the card state shows, along
 * with the version index and count, and the buttons only re-emit as this widget's signals. When
 * the bar is narrower than its labelled width, fitLabels removes the button words and keeps the
 * icons; the tooltips hold the words so they can be restored.
 */
#include "detail/run/CardActionBar.h"

#include "common/ButtonStyle.h"
#include "common/Icons.h"
#include "common/Theme.h"
#include "detail/card/VersionBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Shared setup for the three text buttons; their icons, style and text come later from
// updateColours and label().
QPushButton* actionButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFont(Theme::font(Theme::Font::Caption));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CardActionBar::CardActionBar(QWidget* parent)
    : QWidget(parent)
    , m_mark(new QLabel(this))
    , m_older(VersionBar::symbolButton(u"chevron.left", u"actionBarOlderButton"_s, this))
    , m_position(new QLabel(this))
    , m_newer(VersionBar::symbolButton(u"chevron.right", u"actionBarNewerButton"_s, this))
    , m_copy(actionButton(u"actionBarCopyButton"_s, this))
    , m_export(actionButton(u"actionBarExportButton"_s, this))
    , m_regenerate(actionButton(u"actionBarRegenerateButton"_s, this))
{
    setObjectName(u"cardActionBar"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(6);
    m_mark->setObjectName(u"actionBarMark"_s);
    QFont markFont = Theme::font(Theme::Font::Subheadline);
    markFont.setWeight(QFont::DemiBold);
    m_mark->setFont(markFont);
    m_position->setObjectName(u"actionBarPosition"_s);
    m_position->setFont(Theme::font(Theme::Font::Caption));
    layout->addWidget(m_mark);
    layout->addSpacing(6);
    layout->addWidget(m_older);
    layout->addWidget(m_position);
    layout->addWidget(m_newer);
    layout->addStretch(1);
    layout->addWidget(m_copy);
    layout->addWidget(m_export);
    layout->addWidget(m_regenerate);

    connect(m_copy, &QPushButton::clicked, this, &CardActionBar::copyClicked);
    connect(m_export, &QPushButton::clicked, this, &CardActionBar::exportClicked);
    connect(m_regenerate, &QPushButton::clicked, this, &CardActionBar::regenerateClicked);
    connect(m_older, &QToolButton::clicked, this, &CardActionBar::olderClicked);
    connect(m_newer, &QToolButton::clicked, this, &CardActionBar::newerClicked);
    updateColours();
    retranslate();
}

CardActionBar::~CardActionBar() = default;

void CardActionBar::display(const InsightCardState::Shown& show, qsizetype index, qsizetype count)
{
    // The mark's text and colour are changed only when the mark differs from the one shown.
    if (show.mark != m_shownMark) {
        m_shownMark = show.mark;
        m_mark->setText(VersionBar::markText(show.mark));
        Theme::setPaletteColor(
            m_mark, QPalette::WindowText, Theme::color(VersionBar::markTint(m_shownMark), palette()));
    }
    m_mark->setVisible(!m_mark->text().isEmpty());
    m_index = index;
    m_count = count;
    for (QWidget* step : std::initializer_list<QWidget*> {m_older, m_position, m_newer}) {
        // With no versions, the stepping controls hide even when the state asks for the version
        // bar.
        step->setVisible(show.versionBar && count > 0);
    }
    // Index 0 is the newest version: with a count of 3, index 0 enables only the older button and
    // index 2 only the newer one.
    m_older->setEnabled(index + 1 < count);
    m_newer->setEnabled(index > 0);
    m_copy->setVisible(show.copyButton);
    m_export->setVisible(show.exportButton);
    m_regenerate->setVisible(show.regenerateButton);
    showPosition();
    // This runs after the visibility changes, because hidden buttons change the width that decides
    // compact mode.
    fitLabels();
}

void CardActionBar::confirmCopy()
{
    m_copied = true;
    updateCopyButton();
    // The timer is tied to this widget, so it does not fire after the bar is gone.
    QTimer::singleShot(copiedConfirmationMs, this, [this] {
        m_copied = false;
        updateCopyButton();
    });
}

void CardActionBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void CardActionBar::paintEvent(QPaintEvent* /*event*/)
{
    // As the stop bar: the window's ground with a hairline above.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::Color::WindowBackground, palette()));
    painter.setPen(QPen(Theme::color(Theme::Color::Separator, palette()), 1));
    // The line is drawn at y 0.5 so the one-pixel hairline covers exactly the top row of pixels.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

void CardActionBar::retranslate()
{
    m_mark->setText(VersionBar::markText(m_shownMark));
    m_older->setToolTip(VersionBar::tr("较早的版本"));
    m_older->setAccessibleName(m_older->toolTip());
    m_newer->setToolTip(VersionBar::tr("较新的版本"));
    m_newer->setAccessibleName(m_newer->toolTip());
    showPosition();
    label(m_export, tr("导出…"));
    m_export->setAccessibleName(tr("导出分析"));
    label(m_regenerate, tr("重新生成"));
    updateCopyButton();
}

// The tooltip always keeps the word, and fitLabels copies it back when leaving compact mode. The
// export button keeps the longer accessible name that retranslate gives it.
void CardActionBar::label(QPushButton* button, const QString& text)
{
    button->setToolTip(text);
    if (button != m_export) {
        button->setAccessibleName(text);
    }
    button->setText(m_compact ? QString() : text);
}

QSize CardActionBar::minimumSizeHint() const
{
    // The icons alone fit: the pane may be narrower than the words.
    QSize hint = QWidget::minimumSizeHint();
    // With words shown, the layout's minimum includes them; subtracting their widths gives the
    // icons-only minimum, so the pane can shrink into compact mode.
    if (!m_compact) {
        for (const QPushButton* button : {m_copy, m_export, m_regenerate}) {
            if (!button->isHidden()) {
                hint.rwidth() -= button->fontMetrics().horizontalAdvance(button->text());
            }
        }
    }
    return hint;
}

void CardActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitLabels();
}

int CardActionBar::labelledWidth() const
{
    // In compact mode the layout's hint has no words, so each visible button's word, kept in its
    // tooltip, is added back along with 8 more pixels.
    int width = layout()->sizeHint().width();
    if (m_compact) {
        for (const QPushButton* button : {m_copy, m_export, m_regenerate}) {
            if (!button->isHidden()) {
                width += button->fontMetrics().horizontalAdvance(button->toolTip()) + 8;
            }
        }
    }
    return width;
}

void CardActionBar::fitLabels()
{
    // The bar is compact whenever it is narrower than its row with words; nothing changes while
    // the mode stays the same.
    const bool compact = width() < labelledWidth();
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    for (QPushButton* button : {m_copy, m_export, m_regenerate}) {
        button->setText(m_compact ? QString() : button->toolTip());
    }
    // The minimum size hint differs between the two modes, so the parent layout is told to read it
    // again.
    updateGeometry();
}

void CardActionBar::showPosition()
{
    // As the card's version bar says it.
    const qsizetype number = m_count - m_index;
    // Versions are numbered from the oldest: index 0 of 3 shows "3 / 3", and index 2 shows "1 /
    // 3".
    m_position->setText(VersionBar::tr("%1 / %2").arg(number).arg(m_count));
    m_position->setAccessibleName(VersionBar::tr("第 %1 个版本，共 %2 个").arg(number).arg(m_count));
}

void CardActionBar::updateCopyButton()
{
    const QPalette& p = palette();
    const Theme::Color tint = m_copied ? Theme::Color::Green : Theme::Color::Blue;
    label(m_copy, m_copied ? tr("已复制") : tr("复制报告"));
    m_copy->setIcon(Icons::icon(m_copied ? u"checkmark" : u"doc.on.doc", tint, Icons::Weight::Bold));
    // The focus ring stays blue at 60% opacity even while the button is green.
    const QColor focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.6);
    m_copy->setStyleSheet(ButtonStyle::tinted(Theme::color(tint, p), focusRing).styleSheet());
}

void CardActionBar::updateColours()
{
    const QPalette& p = palette();
    Theme::setPaletteColor(m_mark, QPalette::WindowText, Theme::color(VersionBar::markTint(m_shownMark), p));
    Theme::setPaletteColor(m_position, QPalette::WindowText, Theme::color(Theme::Color::Secondary, p));
    const QColor blue = Theme::color(Theme::Color::Blue, p);
    const QColor focusRing = Theme::withOpacity(blue, 0.6);
    const QString tinted = ButtonStyle::tinted(blue, focusRing).styleSheet();
    // Icons are drawn in a fixed colour, so they are made again from each new palette.
    m_export->setIcon(Icons::icon(u"square.and.arrow.down", blue, Icons::Weight::Bold));
    m_export->setStyleSheet(tinted);
    m_regenerate->setIcon(Icons::icon(u"arrow.clockwise", blue, Icons::Weight::Bold));
    m_regenerate->setStyleSheet(tinted);
    updateCopyButton();
    update();
}
