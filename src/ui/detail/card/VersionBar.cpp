/*
 * The row for an analysis's saved versions: older and newer arrows around a position label, the
 * description, the mark word and a delete button. setPosition and setMark store index, count and
 * mark; retranslate rebuilds every text from those stored values, so they must be kept current by
 * the setters. The three buttons leave as signals, and the bar moves between versions only when
 * its owner calls it again.
 */
#include "detail/card/VersionBar.h"

#include "common/Icons.h"
#include "common/Theme.h"
#include "detail/run/RunSummary.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A symbol alone: its tip and what a screen reader says are its name.
void nameSymbolButton(QToolButton& button, const QString& name)
{
    // A button with only a symbol has no text, so its name is given both as tooltip and for screen
    // readers.
    button.setToolTip(name);
    button.setAccessibleName(name);
}

} // namespace

QToolButton* VersionBar::symbolButton(QStringView symbol, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(symbol, Theme::Color::Secondary));
    button->setIconSize(QSize(14, 14));
    // Strong focus lets the keyboard reach the buttons by tab as well as by click.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

VersionBar::VersionBar(QWidget* parent)
    : QWidget(parent)
    , m_older(symbolButton(u"chevron.left", u"olderVersionButton"_s, this))
    , m_position(new QLabel(this))
    , m_newer(symbolButton(u"chevron.right", u"newerVersionButton"_s, this))
    , m_description(new QLabel(this))
    , m_mark(new QLabel(this))
    , m_delete(symbolButton(u"trash", u"deleteVersionButton"_s, this))
{
    setObjectName(u"versionBar"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_position->setObjectName(u"versionPosition"_s);
    m_position->setFont(Theme::font(Theme::Font::Caption));
    m_description->setObjectName(u"versionDescription"_s);
    m_description->setFont(Theme::font(Theme::Font::Caption));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored width: a long description never widens the row; the layout cuts it, and
    // setDescription puts the whole text in the tooltip.
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_older);
    layout->addWidget(m_position);
    layout->addWidget(m_newer);
    layout->addSpacing(6);
    m_mark->setObjectName(u"versionMark"_s);
    QFont markFont = Theme::font(Theme::Font::Caption);
    markFont.setWeight(QFont::DemiBold);
    m_mark->setFont(markFont);
    // Hidden until setMark brings a mark with words.
    m_mark->hide();
    // Stretch 1: the description takes the width left over, pushing mark and delete to the right
    // end.
    layout->addWidget(m_description, 1);
    layout->addWidget(m_mark);
    layout->addWidget(m_delete);

    connect(m_older, &QToolButton::clicked, this, &VersionBar::olderClicked);
    connect(m_newer, &QToolButton::clicked, this, &VersionBar::newerClicked);
    connect(m_delete, &QToolButton::clicked, this, &VersionBar::deleteClicked);
    updateColours();
    retranslate();
}

VersionBar::~VersionBar() = default;

void VersionBar::setPosition(qsizetype index, qsizetype count)
{
    m_index = index;
    m_count = count;
    showPosition();
    // Index 0 is the newest; with index 0 and count 3, older is enabled and newer disabled, and
    // with index 2 the reverse.
    m_older->setEnabled(index + 1 < count);
    m_newer->setEnabled(index > 0);
}

void VersionBar::setDescription(const QString& description)
{
    m_description->setText(description);
    m_description->setToolTip(description);
}

void VersionBar::setDeletable(bool deletable)
{
    m_delete->setVisible(deletable);
}

void VersionBar::setMark(InsightCardState::Mark mark)
{
    // A repeated mark changes nothing; since m_shownMark starts at None, a first None leaves the
    // mark hidden.
    if (mark == m_shownMark) {
        return;
    }
    m_shownMark = mark;
    m_mark->setText(markText(mark));
    m_mark->setVisible(!m_mark->text().isEmpty());
    updateColours();
}

QString VersionBar::markText(InsightCardState::Mark mark)
{
    using InsightCardState::Mark;
    switch (mark) {
    case Mark::None:
        break;
    case Mark::Stopped:
        // Stopped uses RunSummary's words so the bar and the end section agree; the other marks
        // have short words of their own.
        return RunSummary::mark(AnalysisRun::Ending::Stopped, {});
    case Mark::CutAtLength:
        return tr("已截断");
    case Mark::Failed:
        return tr("失败");
    case Mark::Unfinished:
        return tr("未完成");
    case Mark::Elsewhere:
        return tr("生成中");
    }
    // None ends here with an empty string, which hides the label in setMark.
    return {};
}

Theme::Color VersionBar::markTint(InsightCardState::Mark mark)
{
    using InsightCardState::Mark;
    return mark == Mark::Failed   ? Theme::Color::Red
        : mark == Mark::Elsewhere ? Theme::Color::Blue
                                  : Theme::Color::Orange;
}

void VersionBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
    // Recoloured after the base handler, once the new palette is in place.
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    }
}

void VersionBar::updateColours()
{
    const QColor secondary = Theme::color(Theme::Color::Secondary, palette());
    Theme::setPaletteColor(m_position, QPalette::WindowText, secondary);
    Theme::setPaletteColor(m_description, QPalette::WindowText, secondary);
    Theme::setPaletteColor(m_mark, QPalette::WindowText, Theme::color(markTint(m_shownMark), palette()));
}

void VersionBar::retranslate()
{
    nameSymbolButton(*m_older, tr("较早的版本"));
    nameSymbolButton(*m_newer, tr("较新的版本"));
    nameSymbolButton(*m_delete, tr("删除此版本"));
    m_mark->setText(markText(m_shownMark));
    // A count of zero means no position was ever set, so the label is left as it is.
    if (m_count > 0) {
        showPosition();
    }
}

void VersionBar::showPosition()
{
    // The label counts from the oldest: index 0 of 3 reads "3 / 3", index 2 of 3 reads "1 / 3".
    const qsizetype number = m_count - m_index;
    m_position->setText(tr("%1 / %2").arg(number).arg(m_count));
    m_position->setAccessibleName(tr("第 %1 个版本，共 %2 个").arg(number).arg(m_count));
}
