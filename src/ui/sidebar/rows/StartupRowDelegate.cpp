#include "sidebar/rows/StartupRowDelegate.h"

#include "common/Icons.h"
#include "common/LongText.h"
#include "common/Theme.h"
#include "detail/figures/FigureFormatting.h"
#include "sidebar/rows/LogoPainter.h"
#include "sidebar/rows/RowFormatting.h"
#include "sidebar/rows/RowRoles.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 10;
constexpr qreal spacing = 12;
constexpr qreal positionWidth = 22;
constexpr qreal lineSpacing = 3;
constexpr qreal badgeSpacing = 8;
constexpr qreal highlightRadius = 10;
constexpr qreal highlightOpacity = 0.08;
constexpr qreal starSize = 12;
constexpr qreal markSize = 11;
// Far more than the widest row shows.
constexpr qsizetype maxNameLength = 400;

} // namespace

StartupRowDelegate::StartupRowDelegate(LogoCache& logos, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_logos(logos)
{
    updateFonts();
}

StartupRowDelegate::~StartupRowDelegate() = default;

void StartupRowDelegate::updateFonts()
{
    m_fonts.position = Theme::font(Theme::Font::Subheadline);
    m_fonts.name = Theme::fontOfSize(14, QFont::DemiBold);
    m_fonts.badge = Theme::font(Theme::Font::Caption2);
    m_fonts.badge.setBold(true);
    m_fonts.revenue = Theme::fontOfSize(12);
}

void StartupRowDelegate::setSpinner(std::function<qreal()> phase, std::function<void()> painted)
{
    m_phase = std::move(phase);
    m_spinnerPainted = std::move(painted);
}

void StartupRowDelegate::setSelectionFade(const std::optional<QString>& fadingOutSlug, qreal progress)
{
    m_fadingOutSlug = fadingOutSlug;
    m_fadeProgress = progress;
}

int StartupRowDelegate::contentHeight() const
{
    const qreal text
        = QFontMetricsF(m_fonts.name).height() + lineSpacing + QFontMetricsF(m_fonts.revenue).height();
    return static_cast<int>(std::ceil(std::max(LogoPainter::side, text) + 2 * verticalPadding));
}

int StartupRowDelegate::rowHeight() const
{
    return contentHeight() + rowGap;
}

QSize StartupRowDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const
{
    return {0, rowHeight()};
}

void StartupRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Everything a row shows comes from the model's roles.
    const QPalette& palette = option.palette;
    const bool selected = index.data(RowRoles::IsSelectedRole).toBool();
    const QString slug = index.data(RowRoles::SlugRole).toString();
    const QVariant icon = index.data(RowRoles::IconRole);
    const QRectF card = QRectF(option.rect)
                            .adjusted(StartupRowDelegate::listPadding, rowGap / 2.0,
                                -StartupRowDelegate::listPadding, -rowGap / 2.0);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    qreal highlight = 0;
    if (selected) {
        highlight = m_fadingOutSlug ? m_fadeProgress : 1.0;
    } else if (m_fadingOutSlug && *m_fadingOutSlug == slug) {
        highlight = 1.0 - m_fadeProgress;
    }
    if (highlight > 0) {
        QPainterPath shape;
        shape.addRoundedRect(card, highlightRadius, highlightRadius);
        painter->fillPath(shape,
            Theme::withOpacity(Theme::color(Theme::Color::Primary, palette), highlightOpacity * highlight));
    }
    // The keyboard focus, on the picked row too (else the list holding the focus looks like one
    // that does not): a ring in the accent, which stands out at 3:1 from the window.
    if (option.state & QStyle::State_HasFocus) {
        QPainterPath ring;
        ring.addRoundedRect(card.adjusted(1, 1, -1, -1), highlightRadius, highlightRadius);
        painter->strokePath(ring, QPen(Theme::color(Theme::Color::Blue, palette), 2));
    }

    const QRectF content
        = card.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QColor primary = Theme::color(Theme::Color::Primary, palette);
    const QColor secondary = Theme::color(Theme::Color::Secondary, palette);

    // Rows without a position (the library's) start with the logo.
    const QVariant positionLabel = index.data(RowRoles::PositionLabelRole);
    QRectF position(content.left(), content.top(), 0, content.height());
    if (positionLabel.isValid()) {
        position.setWidth(positionWidth);
        painter->setFont(m_fonts.position);
        painter->setPen(selected ? primary : secondary);
        painter->drawText(position, Qt::AlignRight | Qt::AlignVCenter, positionLabel.toString());
        position.setWidth(positionWidth + spacing);
    }

    const QRectF logo(position.right(), content.top(), LogoPainter::side, content.height());
    const LogoPainter logoPainter(
        icon.isValid() ? std::optional<QString>(icon.toString()) : std::nullopt, selected);
    const qreal phase = m_phase ? m_phase() : 0.0;
    logoPainter.paint(*painter, logo, m_logos, phase, palette);
    if (m_spinnerPainted && logoPainter.content(m_logos) == LogoPainter::Content::Placeholder) {
        m_spinnerPainted();
    }

    const qreal textLeft = logo.right() + spacing;
    const qreal textWidth = std::max<qreal>(0, content.right() - textLeft);
    const QFontMetricsF nameMetrics(m_fonts.name);
    const QFontMetricsF revenueMetrics(m_fonts.revenue);
    const qreal textHeight = nameMetrics.height() + lineSpacing + revenueMetrics.height();
    const qreal top = content.center().y() - textHeight / 2;
    const qreal nameBaseline = top + nameMetrics.ascent();

    qreal trailing = textLeft + textWidth; // where the name's line ends on the right
    if (const QVariant badge = index.data(RowRoles::GrowthBadgeRole); badge.isValid()) {
        const QFontMetricsF badgeMetrics(m_fonts.badge);
        const qreal badgeWidth = badgeMetrics.horizontalAdvance(badge.toString());
        painter->setFont(m_fonts.badge);
        // The colours of the detail pane's growth figure.
        const auto tone = static_cast<FigureFormatting::Tone>(index.data(RowRoles::GrowthToneRole).toInt());
        const QColor colour = tone == FigureFormatting::Tone::Positive
            ? Theme::color(Theme::Color::Green, palette)
            : tone == FigureFormatting::Tone::Negative ? Theme::color(Theme::Color::Red, palette)
                                                       : secondary;
        painter->setPen(selected ? colour : Theme::withOpacity(colour, 0.8));
        painter->drawText(QPointF(textLeft + textWidth - badgeWidth, nameBaseline), badge.toString());
        trailing -= badgeWidth + badgeSpacing;
    }
    if (index.data(RowRoles::IsStarredRole).toBool()) {
        const QRectF star(trailing - starSize, nameBaseline - nameMetrics.ascent() / 2 - starSize / 2 - 1,
            starSize, starSize);
        Icons::paint(*painter, u"star.fill", star, Theme::color(Theme::Color::Orange, palette));
        trailing -= starSize + badgeSpacing / 2;
    }
    const qreal nameWidth = std::max<qreal>(0, trailing - textLeft);

    painter->setFont(m_fonts.name);
    painter->setPen(primary);
    // One line: a line break in the record would otherwise spill over the revenue line. Eliding
    // lays out the whole text: far more than a row holds is cut first (a name of 300,000 letters
    // took 56 ms a paint).
    QString name = LongText::capped(index.data(Qt::DisplayRole).toString(), maxNameLength);
    name.replace(u'\n', u' ').replace(u'\r', u' ');
    painter->drawText(
        QPointF(textLeft, nameBaseline), nameMetrics.elidedText(name, Qt::ElideRight, nameWidth));

    const qreal revenueBaseline = top + nameMetrics.height() + lineSpacing + revenueMetrics.ascent();
    const qreal marksWidth
        = paintMarks(*painter, index, QPointF(textLeft + textWidth, revenueBaseline), palette);
    painter->setFont(m_fonts.revenue);
    painter->setPen(secondary);
    painter->drawText(QPointF(textLeft, revenueBaseline),
        revenueMetrics.elidedText(index.data(RowRoles::RevenueLineRole).toString(), Qt::ElideRight,
            std::max<qreal>(0, textWidth - marksWidth)));

    painter->restore();
}

qreal StartupRowDelegate::paintMarks(
    QPainter& painter, const QModelIndex& index, QPointF baselineEnd, const QPalette& palette) const
{
    // Right to left on the revenue line: the saved analysis, then where it is in the queue.
    qreal right = baselineEnd.x();
    const QFontMetricsF metrics(m_fonts.badge);
    if (index.data(RowRoles::HasAnalysisRole).toBool()) {
        const qreal side = markSize;
        const QRectF icon(right - side, baselineEnd.y() - metrics.ascent() / 2 - side / 2, side, side);
        Icons::paint(painter, u"sparkles", icon, Theme::color(Theme::Color::Secondary, palette));
        right -= side + badgeSpacing / 2;
    }
    if (const QVariant state = index.data(RowRoles::QueueStateRole); state.isValid()) {
        const auto mark = static_cast<RowFormatting::QueueMark>(state.toInt());
        const QString text = RowFormatting::queueMarkText(mark);
        Theme::Color colour = Theme::Color::Secondary;
        if (mark == RowFormatting::QueueMark::Running) {
            colour = Theme::Color::Blue;
        } else if (mark == RowFormatting::QueueMark::Done) {
            colour = Theme::Color::Green;
        } else if (mark == RowFormatting::QueueMark::Failed) {
            colour = Theme::Color::Red;
        }
        const qreal width = metrics.horizontalAdvance(text);
        painter.setFont(m_fonts.badge);
        painter.setPen(Theme::color(colour, palette));
        painter.drawText(QPointF(right - width, baselineEnd.y()), text);
        right -= width + badgeSpacing;
    }
    return baselineEnd.x() - right;
}
