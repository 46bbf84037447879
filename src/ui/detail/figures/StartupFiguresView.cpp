/*
 * Shows a Startup's figures in a widget. Metrics become FigureTile widgets in a grid whose column
 * count follows the width, and facts become label/value rows in a second grid. setStartup clears
 * the old widgets and rebuilds them from FigureFormatting, then runs placeTiles and updateColours.
 * resizeEvent calls placeTiles again, and the grid is rearranged only when the column count
 * changes. The single profile link label is kept across rebuilds and only moved in and out of the
 * fact grid.
 */
#include "detail/figures/StartupFiguresView.h"

#include "common/LongText.h"
#include "common/Theme.h"
#include "detail/LinkLabel.h"
#include "detail/figures/FigureFormatting.h"
#include "service/Startup.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int tileSpacing = 8;
constexpr int sectionSpacing = 14;
constexpr qreal tileRadius = 8;
// A fact is a line or a short paragraph; the record may send a book.
constexpr LongText::Bounds factBounds {.shown = 600, .longestRun = 30};

// One figure as a tile: its name small above its value.
class FigureTile final : public QWidget
{
public:
    // The tone is kept so that updateColours can pick green or red again after a palette change.
    // The labels are added to the layout, which makes them children of the tile.
    explicit FigureTile(const FigureFormatting::Figure& figure)
        : m_tone(figure.tone)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 8, 10, 9);
        layout->setSpacing(2);
        m_caption = new QLabel(figure.label);
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setFont(Theme::font(Theme::Font::Caption));
        m_value = new QLabel(figure.value);
        m_value->setObjectName(u"figureValue"_s);
        m_value->setTextFormat(Qt::PlainText);
        m_value->setFont(Theme::fontOfSize(16, QFont::DemiBold));
        m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A value wider than its column is clipped rather than widening the pane.
        m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_value->setAccessibleName(StartupFiguresView::tr("%1：%2").arg(figure.label, figure.value));
        layout->addWidget(m_caption);
        layout->addWidget(m_value);
        updateColours();
    }

    // Returns the width the tile needs to show its text unclipped: the wider of its two labels
    // plus the side margins. The value's Ignored policy stops the layout from using that width, so
    // placeTiles reads it here to choose the column count.
    int naturalWidth() const
    {
        const QMargins margins = layout()->contentsMargins();
        return std::max(m_caption->sizeHint().width(), m_value->sizeHint().width()) + margins.left()
            + margins.right();
    }

    // Colours come from the tile's current palette, so a theme switch reaches them through
    // changeEvent.
    void updateColours()
    {
        const QPalette& current = palette();
        Theme::setPaletteColor(
            m_caption, QPalette::WindowText, Theme::color(Theme::Color::Secondary, current));
        Theme::Color value = Theme::Color::Primary;
        if (m_tone == FigureFormatting::Tone::Positive) {
            value = Theme::Color::Green;
        } else if (m_tone == FigureFormatting::Tone::Negative) {
            value = Theme::Color::Red;
        }
        Theme::setPaletteColor(m_value, QPalette::WindowText, Theme::color(value, current));
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The rectangle is inset by half a pixel so the one-pixel stroke lands on whole pixels
        // instead of blurring across two.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tileRadius, tileRadius);
        const QColor primary = Theme::color(Theme::Color::Primary, palette());
        painter.fillPath(shape, Theme::withOpacity(primary, Theme::isDark(palette()) ? 0.07 : 0.04));
        painter.strokePath(shape, QPen(Theme::color(Theme::Color::Separator, palette()), 1));
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            updateColours();
        }
    }

private:
    FigureFormatting::Tone m_tone;
    QLabel* m_caption = nullptr;
    QLabel* m_value = nullptr;
};

} // namespace

// The view starts hidden and shows itself only when setStartup finds something to show. The stored
// address is opened only when it is valid.
StartupFiguresView::StartupFiguresView(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_tileGrid(new QGridLayout)
    , m_factGrid(new QGridLayout)
    , m_profileLink(new LinkLabel(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(sectionSpacing);
    m_tileGrid->setSpacing(tileSpacing);
    m_factGrid->setHorizontalSpacing(16);
    m_factGrid->setVerticalSpacing(6);
    m_factGrid->setColumnStretch(1, 1);
    m_layout->addLayout(m_tileGrid);
    m_layout->addLayout(m_factGrid);

    m_profileLink->setObjectName(u"xProfileLink"_s);
    m_profileLink->hide();
    connect(m_profileLink, &QLabel::linkActivated, this, [this] {
        if (m_profileUrl.isValid()) {
            QDesktopServices::openUrl(m_profileUrl);
        }
    });
    hide();
}

StartupFiguresView::~StartupFiguresView() = default;

int StartupFiguresView::columnsFor(int width, int widestTile, int spacing, int tileCount)
{
    if (widestTile <= 0 || tileCount <= 0) {
        return 1;
    }
    // n tiles need n × widest + (n − 1) × spacing, so n fits while n ≤ (width + spacing) / (widest
    // + spacing). Example: 7 tiles that fit 5 across need 2 rows, so (7 + 1) / 2 = 4 columns,
    // giving rows of 4 and 3.
    const int fitting = std::clamp((width + spacing) / (widestTile + spacing), 1, tileCount);
    // Rows as even as the fitting columns allow: nine tiles in three rows of three, not 4, 4 and 1.
    const int rows = (tileCount + fitting - 1) / fitting;
    return (tileCount + rows - 1) / rows;
}

void StartupFiguresView::clear()
{
    // Tiles and fact labels are deleted, but the profile link is only taken out of the grid,
    // hidden and emptied, because it is reused. Setting m_columns to 0 forces the next placeTiles
    // to rebuild the grid, since columnsFor never returns 0.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_factGrid->removeWidget(m_profileLink);
    m_profileLink->hide();
    m_profileUrl = QUrl();
    m_profileText.clear();
    qDeleteAll(m_factLabels);
    m_factLabels.clear();
    m_columns = 0;
}

void StartupFiguresView::setStartup(const Startup& startup)
{
    clear();
    m_startup = startup;
    const QList<FigureFormatting::Figure> metrics = FigureFormatting::metrics(startup);
    const QList<FigureFormatting::Figure> facts = FigureFormatting::facts(startup);

    for (const FigureFormatting::Figure& figure : metrics) {
        // Tiles are not put into the grid here; placeTiles does that once all of them exist and
        // the widest one is known.
        auto* tile = new FigureTile(figure);
        tile->setParent(this);
        tile->show(); // at once: a layout would show it only on a later turn, after the pane settled
        m_tiles.append(tile);
    }

    int row = 0;
    for (const FigureFormatting::Figure& figure : facts) {
        auto* label = new QLabel(figure.label);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(u"factLabel"_s);
        m_factLabels.append(label);
        m_factGrid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        label->show();

        QLabel* value = nullptr;
        // Only the X account figure carries a link. It goes into the shared profile link, whose
        // text updateColours sets later from m_profileText.
        if (figure.link) {
            m_profileUrl = *figure.link;
            value = m_profileLink;
            value->setAccessibleName(tr("%1：%2").arg(figure.label, figure.value));
            value->setToolTip(figure.link->toDisplayString());
            m_profileText = figure.value;
        } else {
            value = new QLabel;
            value->setObjectName(u"factValue"_s);
            value->setTextFormat(Qt::PlainText);
            value->setWordWrap(true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            value->setMinimumWidth(1); // never wider than the pane
            // The accessible name is capped at factBounds.shown characters as well, so a very long
            // value is not read out whole.
            LongText::setLabelText(*value, figure.value, factBounds);
            value->setAccessibleName(
                tr("%1：%2").arg(figure.label, LongText::capped(figure.value, factBounds.shown)));
            m_factLabels.append(value);
        }
        m_factGrid->addWidget(value, row, 1, Qt::AlignTop);
        value->show();
        ++row;
    }
    // The view hides only when both lists are empty, so a record with facts but no metrics still
    // shows.
    setVisible(!metrics.isEmpty() || !facts.isEmpty());
    placeTiles();
    updateColours();
}

void StartupFiguresView::placeTiles()
{
    int widest = 0;
    for (QWidget* tile : std::as_const(m_tiles)) {
        widest = std::max(widest, static_cast<FigureTile*>(tile)->naturalWidth());
    }
    const int columns = columnsFor(width(), widest, tileSpacing, static_cast<int>(m_tiles.size()));
    // Resizes that keep the column count leave the grid alone, so the grid is not rebuilt on every
    // pixel of a drag.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (QWidget* tile : std::as_const(m_tiles)) {
        m_tileGrid->removeWidget(tile);
    }
    // Every existing column is reset, including columns beyond the new count, so a column left
    // over from a wider layout keeps no stretch.
    for (int column = 0; column < m_tileGrid->columnCount(); ++column) {
        m_tileGrid->setColumnStretch(column, 0);
    }
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const auto index = static_cast<int>(i);
        // Tiles fill the rows left to right: with 3 columns, tile index 4 goes to row 1, column 1.
        m_tileGrid->addWidget(m_tiles.at(i), index / columns, index % columns);
    }
    // Equal columns, also in a last row that is not full.
    for (int column = 0; column < columns; ++column) {
        m_tileGrid->setColumnStretch(column, 1);
    }
}

void StartupFiguresView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

void StartupFiguresView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange && m_startup) {
        // The figures' names and units are words of the interface: laid out again in the new ones.
        const Startup startup = *m_startup;
        // A copy is passed because setStartup assigns m_startup from its argument.
        setStartup(startup);
    }
}

void StartupFiguresView::updateColours()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    // Only the name labels are recoloured; the value labels, kept in the same list, keep the
    // palette's text colour.
    for (QLabel* label : std::as_const(m_factLabels)) {
        if (label->objectName() == u"factLabel"_s) {
            Theme::setPaletteColor(label, QPalette::WindowText, secondary);
        }
    }
    // As the website link: the anchor names the theme's colour, the text is the checked handle.
    m_profileLink->setLink(u"profile"_s, m_profileText, Theme::color(Theme::Color::Blue, current));
}
