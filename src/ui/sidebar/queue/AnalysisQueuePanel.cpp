/*
 * Shows the analysis queue as a strip under the sidebar's list: a status line, an optional pause
 * note, a thin progress bar and a line of counts, beside a pause/resume button and a cancel/close
 * button. The constructor, language changes and each AnalysisQueue::changed all go through
 * refresh, which rebuilds every text from the queue and hides the whole panel while the queue
 * holds no items. The buttons only call the queue; their labels change when refresh next runs.
 * Palette changes recolour the two secondary labels.
 */
#include "sidebar/queue/AnalysisQueuePanel.h"

#include "common/Icons.h"
#include "common/Theme.h"
#include "sidebar/queue/ElidedLabel.h"
#include "state/AnalysisQueue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Gives every strip button the same look: a 12-pixel icon beside caption text. StrongFocus lets
// both Tab and a click reach the button.
QToolButton* stripButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(12, 12));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFont(Theme::font(Theme::Font::Caption));
    return button;
}

} // namespace

AnalysisQueuePanel::AnalysisQueuePanel(AnalysisQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_queue(queue)
    , m_status(new ElidedLabel(this))
    , m_pauseNote(new QLabel(this))
    , m_counts(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_pauseButton(stripButton(u"queuePauseButton"_s, this))
    , m_cancelButton(stripButton(u"queueCancelButton"_s, this))
{
    setObjectName(u"analysisQueuePanel"_s);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    m_status->setObjectName(u"queueStatus"_s);
    m_status->setFont(Theme::font(Theme::Font::Subheadline));
    // With stretch factor 1, the status takes the width left over by the two buttons.
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    top->addWidget(m_status, 1);
    top->addWidget(m_pauseButton);
    top->addWidget(m_cancelButton);
    layout->addLayout(top);

    m_pauseNote->setObjectName(u"queuePauseNote"_s);
    m_pauseNote->setTextFormat(Qt::PlainText);
    m_pauseNote->setFont(Theme::font(Theme::Font::Caption));
    m_pauseNote->setWordWrap(true);
    layout->addWidget(m_pauseNote);

    m_progress->setObjectName(u"queueProgress"_s);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    layout->addWidget(m_progress);

    m_counts->setObjectName(u"queueCounts"_s);
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setFont(Theme::font(Theme::Font::Caption));
    layout->addWidget(m_counts);

    connect(m_pauseButton, &QToolButton::clicked, this, [this] {
        // One button toggles: it resumes a paused queue and pauses a running one.
        if (m_queue.isPaused()) {
            m_queue.resume();
        } else {
            m_queue.pause();
        }
    });
    connect(m_cancelButton, &QToolButton::clicked, this, [this] {
        // When the queue is not active, the same button clears it instead, and refresh labels it
        // "关闭".
        if (m_queue.isActive()) {
            m_queue.cancel();
        } else {
            m_queue.clear();
        }
    });
    connect(&m_queue, &AnalysisQueue::changed, this, &AnalysisQueuePanel::refresh);
    // retranslate ends in refresh, so the panel shows the queue's state from the start.
    retranslate();
    updateColours();
}

AnalysisQueuePanel::~AnalysisQueuePanel() = default;

QString AnalysisQueuePanel::statusText() const
{
    using State = AnalysisQueue::State;
    // Precedence: a running item first, then waiting items (paused, waiting for another window, or
    // waiting for the current analysis), then cancelled ones, and otherwise done.
    if (const std::optional<AnalysisQueue::Item> current = m_queue.current()) {
        return tr("正在分析 %1").arg(current->startup.name);
    }
    if (m_queue.count(State::Waiting) > 0) {
        if (m_queue.isPaused()) {
            return tr("分析队列已暂停");
        }
        return m_queue.isWaitingForTurn() ? tr("等待另一个窗口的队列…") : tr("等待当前分析结束");
    }
    // Example: 3 cancelled items read "已取消，3 项未分析".
    if (const qsizetype cancelled = m_queue.cancelledCount()) {
        return tr("已取消，%1 项未分析").arg(cancelled);
    }
    return tr("分析队列已完成");
}

QString AnalysisQueuePanel::pauseNoteText() const
{
    // The button already offers to go on; until the running item ends, the queue has not paused.
    return m_queue.isPaused() && m_queue.current() ? tr("完成当前项后暂停") : QString();
}

QString AnalysisQueuePanel::countsText() const
{
    using State = AnalysisQueue::State;
    // Waiting and done always show; the other counts appear only when non-zero. Example: 2
    // waiting, 5 done, 1 failed reads "等待 2 · 完成 5 · 失败 1".
    QStringList parts {
        tr("等待 %1").arg(m_queue.count(State::Waiting)), tr("完成 %1").arg(m_queue.count(State::Done))};
    if (const qsizetype failed = m_queue.count(State::Failed)) {
        parts.append(tr("失败 %1").arg(failed));
    }
    if (const qsizetype stopped = m_queue.count(State::Stopped)) {
        parts.append(tr("已停止 %1").arg(stopped));
    }
    if (const qsizetype skipped = m_queue.count(State::Skipped)) {
        parts.append(tr("已有分析而跳过 %1").arg(skipped));
    }
    return parts.join(u" · "_s);
}

void AnalysisQueuePanel::refresh()
{
    using State = AnalysisQueue::State;
    const QList<AnalysisQueue::Item>& items = m_queue.items();
    // An empty queue hides the whole panel.
    setVisible(!items.isEmpty());
    m_status->setFullText(statusText());
    m_pauseNote->setText(pauseNoteText());
    // The note takes room only while it has text.
    m_pauseNote->setVisible(!m_pauseNote->text().isEmpty());
    m_counts->setText(countsText());
    m_counts->setAccessibleName(m_counts->text());

    // What failed, and why, for whoever wants to know.
    QStringList failures;
    for (const AnalysisQueue::Item& item : items) {
        if (item.state == State::Failed) {
            failures.append(tr("%1：%2").arg(item.startup.name, item.failure));
        }
    }
    // One line per failed item, with its reason; the tooltip is empty when nothing failed.
    m_counts->setToolTip(failures.join(u'\n'));

    // Cancelled items count as not done: a cancelled round never shows a full bar.
    const qsizetype waiting = m_queue.count(State::Waiting) + (m_queue.current() ? 1 : 0);
    // Example: 10 items, 2 cancelled, 3 waiting and one running give a range of 0 to 12 and a
    // value of 10 − 4 = 6.
    m_progress->setRange(0, static_cast<int>(items.size() + m_queue.cancelledCount()));
    m_progress->setValue(static_cast<int>(items.size() - waiting));

    const bool active = m_queue.isActive();
    // Pausing makes sense only while the queue is active, so the button hides otherwise.
    m_pauseButton->setVisible(active);
    const bool paused = m_queue.isPaused();
    m_pauseButton->setText(paused ? tr("继续") : tr("暂停"));
    m_pauseButton->setAccessibleName(paused ? tr("继续分析队列") : tr("暂停分析队列"));
    m_pauseButton->setToolTip(paused ? tr("继续分析队列") : tr("当前分析完成后暂停队列"));
    // The icon shows the action the button offers: play while paused, pause while running.
    m_pauseButton->setIcon(Icons::icon(paused ? u"play.fill" : u"pause.fill", Theme::Color::Primary));
    m_cancelButton->setText(active ? tr("取消") : tr("关闭"));
    m_cancelButton->setAccessibleName(active ? tr("取消分析队列") : tr("关闭分析队列"));
    m_cancelButton->setToolTip(active ? tr("停止当前分析并清空等待的项目") : tr("清空分析队列"));
    m_cancelButton->setIcon(Icons::icon(u"xmark", Theme::Color::Secondary));
}

void AnalysisQueuePanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The secondary colours derive from the palette, so they are set again whenever it
        // changes.
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void AnalysisQueuePanel::paintEvent(QPaintEvent* event)
{
    // The base paint comes first, filling the background, so the hairline at y 0 lies on top of
    // it.
    QWidget::paintEvent(event);
    // A hairline sets the strip off from the list above it.
    QPainter painter(this);
    painter.setPen(Theme::color(Theme::Color::Separator, palette()));
    painter.drawLine(0, 0, width(), 0);
}

void AnalysisQueuePanel::updateColours()
{
    // The backdrop is the sidebar's to set, with its switch's.
    Theme::setPaletteColor(m_counts, QPalette::WindowText, Theme::color(Theme::Color::Secondary, palette()));
    Theme::setPaletteColor(
        m_pauseNote, QPalette::WindowText, Theme::color(Theme::Color::Secondary, palette()));
}

void AnalysisQueuePanel::retranslate()
{
    setAccessibleName(tr("分析队列"));
    m_progress->setAccessibleName(tr("队列进度"));
    // Every text is built by tr inside refresh, so a language change rebuilds them all.
    refresh();
}
