/*
 * Builds and refreshes the block under an answer that tells how a run ended. The constructor
 * stacks six parts top to bottom: the empty note, the mark row (symbol and text), the failure
 * cause, the retry and settings actions, the statistics and the context warning. display() sets
 * each part's text and visibility from the card's Shown state and the run, then hides the whole
 * section when no part shows. The mark's colour and symbol depend only on m_shownMark and are
 * redrawn when the mark, palette or font changes. announce() stands apart and sends one line about
 * the run's ending to the LiveStatus held by reference, which must outlive the section.
 */
#include "detail/card/RunEndSection.h"

#include "common/ButtonStyle.h"
#include "common/Icons.h"
#include "common/LiveStatus.h"
#include "common/SymbolLabel.h"
#include "common/Theme.h"
#include "detail/card/CaptionLabel.h"
#include "detail/run/RunSummary.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RunEndSection::RunEndSection(LiveStatus& status, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_emptyNote = new QLabel(this);
    m_emptyNote->setObjectName(u"emptyNote"_s);
    m_markRow = new QWidget(this);
    m_markRow->setObjectName(u"endMark"_s);
    auto* markLayout = new QHBoxLayout(m_markRow);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->setSpacing(6);
    m_markIcon = new SymbolLabel(m_markRow);
    m_markLabel = new QLabel(m_markRow);
    m_markLabel->setObjectName(u"endMarkText"_s);
    // Plain text, so a mark built from a failure message is shown as written and never read as
    // markup.
    m_markLabel->setTextFormat(Qt::PlainText);
    m_markLabel->setWordWrap(true);
    QFont markFont = Theme::font(Theme::Font::Subheadline);
    markFont.setWeight(QFont::DemiBold);
    m_markLabel->setFont(markFont);
    // Top-aligned so the symbol stays beside the first line when the text wraps.
    markLayout->addWidget(m_markIcon, 0, Qt::AlignTop);
    markLayout->addWidget(m_markLabel, 1);
    m_causeLabel = new CaptionLabel(u"failureCause"_s, this);
    m_causeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Must run before the loop below, which adds m_actions to the layout; until then m_actions is
    // null.
    buildActions();
    m_statisticsLabel = new CaptionLabel(u"runStatistics"_s, this);
    m_contextWarning = new CaptionLabel(u"contextWarning"_s, this);
    // The order of this list is the order on screen.
    for (QWidget* part : std::initializer_list<QWidget*> {
             m_emptyNote, m_markRow, m_causeLabel, m_actions, m_statisticsLabel, m_contextWarning}) {
        layout->addWidget(part);
    }
    // Both calls need every part built; updateColours also draws the mark for the initial None, an
    // orange stop square, so display() need not draw it.
    updateColours();
    retranslate();
}

RunEndSection::~RunEndSection() = default;

void RunEndSection::buildActions()
{
    m_actions = new QWidget(this);
    m_actions->setObjectName(u"failureActions"_s);
    auto* layout = new QHBoxLayout(m_actions);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_retryButton = new QPushButton(m_actions);
    m_retryButton->setObjectName(u"retryButton"_s);
    m_settingsButton = new QPushButton(m_actions);
    m_settingsButton->setObjectName(u"openSettingsButton"_s);
    for (QPushButton* button : {m_retryButton, m_settingsButton}) {
        button->setFont(Theme::font(Theme::Font::Caption));
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
    }
    // The stretch keeps both buttons at their own width on the left.
    layout->addStretch();
    // Signal to signal: the clicks leave the section unchanged and the card decides what they do.
    connect(m_retryButton, &QPushButton::clicked, this, &RunEndSection::retryClicked);
    connect(m_settingsButton, &QPushButton::clicked, this, &RunEndSection::settingsRequested);
}

void RunEndSection::display(const std::optional<AnalysisRun>& run, const InsightCardState::Shown& show)
{
    using InsightCardState::Mark;
    using Ending = AnalysisRun::Ending;
    // Without a run nothing is marked, whatever `show` says; this also means every case below that
    // reads run->failureMessage is reached only when run holds a value.
    const Mark mark = run ? show.mark : Mark::None;
    const bool statistics = run && show.statistics;
    // The empty note follows `show` alone and can appear with no run.
    m_emptyNote->setVisible(show.emptyNote);
    QString text;
    switch (mark) {
    case Mark::None:
        break;
    case Mark::Stopped:
        text = RunSummary::mark(Ending::Stopped, run->failureMessage);
        break;
    case Mark::CutAtLength:
        text = RunSummary::mark(Ending::CutAtLength, run->failureMessage);
        break;
    case Mark::Failed:
        text = RunSummary::mark(Ending::Failed, run->failureMessage);
        break;
    case Mark::Unfinished:
        // Unfinished and Elsewhere have no Ending of their own, so their text is written here
        // rather than by RunSummary.
        text = tr("未完成：生成时应用已退出，这里是最后一次保存的内容");
        break;
    case Mark::Elsewhere:
        text = tr("正在另一个窗口中生成，这里是目前已保存的内容");
        break;
    }
    m_markRow->setVisible(mark != Mark::None);
    m_markLabel->setText(text);
    const bool failed = mark == Mark::Failed;
    // Cleared when not failed, so the cause of an earlier failure cannot stay behind; a failure
    // with an empty cause shows no line.
    m_causeLabel->setText(failed ? run->failureCause : QString());
    m_causeLabel->setVisible(failed && !run->failureCause.isEmpty());
    const bool actions = run && show.failureActions;
    m_actions->setVisible(actions);
    // An empty string from RunSummary hides its line, so each of the two lines shows only when it
    // has something to say.
    m_statisticsLabel->setText(statistics ? RunSummary::statistics(*run) : QString());
    m_statisticsLabel->setVisible(!m_statisticsLabel->text().isEmpty());
    m_contextWarning->setText(statistics ? RunSummary::contextWarning(*run) : QString());
    m_contextWarning->setVisible(!m_contextWarning->text().isEmpty());
    // Hidden as a whole when it has nothing to show, so that it takes no space in the card.
    setVisible(show.emptyNote || mark != Mark::None || actions || !m_statisticsLabel->text().isEmpty()
        || !m_contextWarning->text().isEmpty());
    // Colours and symbol follow the mark; refreshed for every piece of an answer, they would cost
    // more than the rest of the card.
    if (mark != m_shownMark) {
        // m_shownMark starts at None, so a first display with no mark draws nothing; the
        // constructor already drew it.
        m_shownMark = mark;
        updateMarkColours();
    }
}

void RunEndSection::announce(const AnalysisRun& run)
{
    using Ending = AnalysisRun::Ending;
    // No ending yet: the run goes on and there is nothing to tell.
    if (!run.ending) {
        return;
    }
    switch (*run.ending) {
    case Ending::Finished:
        m_status.announce(tr("分析已完成"));
        break;
    case Ending::CutAtLength:
        // An empty message gives just the words for a cut answer.
        m_status.announce(tr("分析已结束：%1").arg(RunSummary::mark(Ending::CutAtLength, {})));
        break;
    case Ending::Stopped:
        m_status.announce(tr("已停止生成"));
        break;
    case Ending::Failed:
        // A failure is told with its message so the reader hears why.
        m_status.announce(tr("分析失败：%1").arg(run.failureMessage));
        break;
    }
}

void RunEndSection::updateMarkColours()
{
    // Stopped, cut or unfinished: orange, the answer is there but not whole; failed: red; still
    // being written elsewhere: blue.
    using InsightCardState::Mark;
    const Theme::Color tint = m_shownMark == Mark::Failed ? Theme::Color::Red
        : m_shownMark == Mark::Elsewhere                  ? Theme::Color::Blue
                                                          : Theme::Color::Orange;
    const QColor colour = Theme::color(tint, palette());
    Theme::setPaletteColor(m_markLabel, QPalette::WindowText, colour);
    // The square covers Stopped, and None, which is never seen because the row is hidden.
    QStringView symbol = u"stop.fill";
    if (m_shownMark == Mark::Failed || m_shownMark == Mark::Unfinished) {
        symbol = u"exclamationmark.triangle";
    } else if (m_shownMark == Mark::CutAtLength) {
        symbol = u"scissors";
    } else if (m_shownMark == Mark::Elsewhere) {
        symbol = u"arrow.clockwise";
    }
    // A filled square weighs more than a line drawing of the same size.
    const int textHeight = QFontMetrics(m_markLabel->font()).height();
    // With a text height of 18 px the square is drawn at 10 px and the other symbols at 16 px; the
    // label stays 18 by 18 either way, so the text does not shift when the symbol changes.
    const int size = symbol == u"stop.fill" ? textHeight / 2 + 1 : textHeight - 2;
    m_markIcon->setFixedSize(textHeight, textHeight);
    m_markIcon->setSymbol(symbol, size, colour, Icons::Weight::Bold);
}

void RunEndSection::updateColours()
{
    const QPalette& p = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, p);
    for (QWidget* quiet : std::initializer_list<QWidget*> {m_emptyNote, m_causeLabel, m_statisticsLabel}) {
        Theme::setPaletteColor(quiet, QPalette::WindowText, secondary);
    }
    Theme::setPaletteColor(m_contextWarning, QPalette::WindowText, Theme::color(Theme::Color::Orange, p));
    // As the header's copy and export.
    const QColor blue = Theme::color(Theme::Color::Blue, p);
    // Both buttons share one sheet built from the theme's blue and the same blue at 60 % opacity.
    const QString buttons = ButtonStyle::tinted(blue, Theme::withOpacity(blue, 0.6)).styleSheet();
    m_retryButton->setStyleSheet(buttons);
    m_settingsButton->setStyleSheet(buttons);
    // The mark's colour is taken from the palette too, so it is redone with the rest.
    updateMarkColours();
}

void RunEndSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    // Else-if: one event has one type, and a palette change already redraws the mark.
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::FontChange) {
        // A new font changes the text height, which sizes the symbol and its label.
        updateMarkColours();
    }
    QWidget::changeEvent(event);
}

void RunEndSection::retranslate()
{
    m_emptyNote->setText(tr("模型没有给出回答。"));
    m_retryButton->setText(tr("重试"));
    m_retryButton->setAccessibleName(tr("重新尝试分析"));
    m_settingsButton->setText(tr("打开设置…"));
    m_settingsButton->setAccessibleName(tr("打开设置"));
    m_settingsButton->setToolTip(tr("更改模型服务器的地址或模型名称"));
}
