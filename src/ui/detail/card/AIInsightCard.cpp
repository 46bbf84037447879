#include "detail/card/AIInsightCard.h"

#include "common/ActivityIndicator.h"
#include "common/ButtonStyle.h"
#include "common/DateText.h"
#include "common/Icons.h"
#include "common/LiveStatus.h"
#include "common/SymbolLabel.h"
#include "common/Theme.h"
#include "detail/card/InsightCardState.h"
#include "detail/card/VersionBar.h"
#include "detail/export/ExportRenderer.h"
#include "detail/run/RunSummary.h"
#include "library/AnalysisLibrary.h"
#include "state/AppViewModel.h"
#include "state/SavedRun.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The reasoning scrolls within this height; the answer below it stays in reach.
constexpr int maxReasoningHeight = 180;

// A caption line of the card: plain text (it may quote a server), wrapped.
QLabel* captionLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(Theme::Font::Caption));
    return label;
}

// A small activity indicator with a text beside it.
QWidget* progressRow(ActivityIndicator*& indicator, QLabel*& label, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    indicator = new ActivityIndicator(row, 14);
    label = new QLabel(text, row);
    indicator->setDescribingLabel(label);
    layout->addWidget(indicator);
    layout->addWidget(label);
    return row;
}

// A borderless symbol button whose tooltip names it.
QToolButton* iconButton(QStringView symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(symbol, Theme::Color::Secondary));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

AIInsightCard::AIInsightCard(const Startup& startup, AppViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_startup(startup)
    , m_viewModel(viewModel)
    , m_library(viewModel.library())
{
    setObjectName(u"aiInsightCard"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    buildTitle(*outer);

    m_box = new QWidget(this);
    m_box->setObjectName(u"aiInsightBox"_s);
    auto* stack = new QVBoxLayout(m_box);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(12);
    outer->addWidget(m_box);
    buildHeader(*stack);
    buildVersionRows(*stack);
    buildBody(*stack);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &AIInsightCard::updateProgressText);
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(undoVisibleMs);
    connect(&m_undoTimer, &QTimer::timeout, this, [this] {
        m_deleted.reset();
        m_undoRow->hide();
    });

    reloadVersions();
    connectState();
    updateColours();
    updateCopyButton();
    refresh();
}

void AIInsightCard::buildTitle(QVBoxLayout& outer)
{
    // The title above the box: the sparkles and the name of the card.
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(4, 0, 0, 0);
    titleRow->setSpacing(6);
    m_titleIcon = new SymbolLabel(this);
    m_title = new QLabel(tr("AI 商业洞察"), this);
    m_title->setFont(Theme::font(Theme::Font::Headline));
    titleRow->addWidget(m_titleIcon);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    // Where the end of a run is told to a screen reader user, whose focus may be anywhere.
    m_liveStatus = new LiveStatus(this);
    titleRow->addWidget(m_liveStatus);
    outer.addLayout(titleRow);
}

void AIInsightCard::buildHeader(QVBoxLayout& stack)
{
    // Left slot, flexible space, right slot.
    m_header = new QWidget(m_box);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    m_thinkingRow
        = progressRow(m_thinkingIndicator, m_thinkingLabel, tr("Quarnel 正在深度思考中..."), m_header);
    m_thinkingRow->setObjectName(u"thinkingRow"_s);
    m_thinkingLabel->setObjectName(u"thinkingLabel"_s);
    m_thinkingLabel->setFont(Theme::font(Theme::Font::Subheadline));
    m_copyButton = new QPushButton(m_header);
    m_copyButton->setObjectName(u"copyButton"_s);
    m_copyButton->setFont(Theme::font(Theme::Font::Caption));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_exportButton = new QPushButton(tr("导出…"), m_header);
    m_exportButton->setObjectName(u"exportButton"_s);
    m_exportButton->setAccessibleName(tr("导出分析"));
    m_exportButton->setToolTip(tr("导出为 Markdown、PDF 或 HTML"));
    m_exportButton->setFont(Theme::font(Theme::Font::Caption));
    m_exportButton->setCursor(Qt::PointingHandCursor);
    m_regenerateButton = iconButton(u"arrow.clockwise", tr("重新生成"), m_header);
    m_regenerateButton->setObjectName(u"regenerateButton"_s);
    m_stopButton = iconButton(u"stop.fill", tr("停止生成"), m_header);
    m_stopButton->setObjectName(u"stopButton"_s);
    // Smaller than the other symbols: at full size a filled square reads as a check box.
    m_stopButton->setIconSize(QSize(11, 11));
    m_stopButton->setFixedSize(m_regenerateButton->sizeHint());
    header->addWidget(m_thinkingRow);
    header->addWidget(m_copyButton);
    header->addWidget(m_exportButton);
    header->addStretch();
    header->addWidget(m_regenerateButton);
    header->addWidget(m_stopButton);
    stack.addWidget(m_header);
}

void AIInsightCard::buildVersionRows(QVBoxLayout& stack)
{
    // Under the header: the saved versions, a line while the window's run is not saved, and the
    // offer to undo a delete.
    m_versionBar = new VersionBar(m_box);
    stack.addWidget(m_versionBar);
    m_libraryLine = captionLabel(u"libraryLine"_s);
    m_libraryLine->setParent(m_box);
    stack.addWidget(m_libraryLine);
    m_undoRow = new QWidget(m_box);
    m_undoRow->setObjectName(u"undoRow"_s);
    auto* undoLayout = new QHBoxLayout(m_undoRow);
    undoLayout->setContentsMargins(0, 0, 0, 0);
    undoLayout->setSpacing(6);
    m_undoLabel = captionLabel(u"undoLabel"_s);
    m_undoLabel->setWordWrap(false);
    m_undoButton = new QPushButton(tr("撤销"), m_undoRow);
    m_undoButton->setObjectName(u"undoButton"_s);
    m_undoButton->setFlat(true);
    m_undoButton->setFont(Theme::font(Theme::Font::Caption));
    m_undoButton->setCursor(Qt::PointingHandCursor);
    undoLayout->addWidget(m_undoLabel);
    undoLayout->addWidget(m_undoButton);
    undoLayout->addStretch();
    stack.addWidget(m_undoRow);
    m_versionBar->hide();
    m_libraryLine->hide();
    m_undoRow->hide();

    connect(m_versionBar, &VersionBar::olderClicked, this, [this] { step(+1); });
    connect(m_versionBar, &VersionBar::newerClicked, this, [this] { step(-1); });
    connect(m_versionBar, &VersionBar::deleteClicked, this, &AIInsightCard::deleteShown);
    connect(m_undoButton, &QPushButton::clicked, this, &AIInsightCard::undoDelete);
}

void AIInsightCard::buildBody(QVBoxLayout& stack)
{
    // The generate button alone, or the progress row alone, or what the run brought: the
    // reasoning, the answer's web view (inserted before the note) and the end of the run.
    auto* body = new QWidget(m_box);
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 4, 0, 0);
    m_bodyLayout->setSpacing(8);
    m_generateRow = new QWidget(body);
    auto* generateLayout = new QHBoxLayout(m_generateRow);
    generateLayout->setContentsMargins(0, 0, 0, 0);
    m_generateButton = new QPushButton(tr("让 Quarnel 深度分析此项目"), m_generateRow);
    m_generateButton->setObjectName(u"generateButton"_s);
    m_generateButton->setCursor(Qt::PointingHandCursor);
    generateLayout->addWidget(m_generateButton);
    generateLayout->addStretch();
    ActivityIndicator* progressIndicator = nullptr;
    m_progressRow = progressRow(progressIndicator, m_progressLabel, QString(), body);
    m_progressRow->setObjectName(u"progressRow"_s);
    m_progressLabel->setObjectName(u"progressLabel"_s);
    m_progressLabel->setWordWrap(true);
    m_bodyLayout->addWidget(m_generateRow);
    m_bodyLayout->addWidget(m_progressRow);
    buildReasoning();
    buildEnd();
    stack.addWidget(body);
}

void AIInsightCard::buildReasoning()
{
    m_reasoning = new QWidget;
    m_reasoning->setObjectName(u"reasoningSection"_s);
    auto* layout = new QVBoxLayout(m_reasoning);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_reasoningToggle = new QToolButton(m_reasoning);
    m_reasoningToggle->setObjectName(u"reasoningToggle"_s);
    m_reasoningToggle->setText(tr("思考过程"));
    m_reasoningToggle->setAccessibleName(tr("思考过程"));
    m_reasoningToggle->setCheckable(true);
    m_reasoningToggle->setAutoRaise(true);
    m_reasoningToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_reasoningToggle->setFont(Theme::font(Theme::Font::Subheadline));
    m_reasoningToggle->setCursor(Qt::PointingHandCursor);
    m_reasoningToggle->setFocusPolicy(Qt::StrongFocus);
    m_reasoningText = new QTextEdit(m_reasoning);
    m_reasoningText->setObjectName(u"reasoningText"_s);
    m_reasoningText->setAccessibleName(tr("模型的思考过程"));
    m_reasoningText->setReadOnly(true);
    m_reasoningText->setAcceptRichText(false);
    m_reasoningText->setFrameShape(QFrame::NoFrame);
    m_reasoningText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_reasoningText->setFont(Theme::font(Theme::Font::Callout));
    m_reasoningText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_reasoningToggle, 0, Qt::AlignLeft);
    layout->addWidget(m_reasoningText);
    m_bodyLayout->addWidget(m_reasoning);

    connect(m_reasoningToggle, &QToolButton::toggled, this, [this](bool open) {
        m_reasoningChoice = open;
        refresh();
        emit contentHeightChanged();
    });
    connect(m_reasoningText->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
        this, &AIInsightCard::fitReasoningHeight);
}

void AIInsightCard::buildEnd()
{
    // Under the answer: a note when none came, the mark of an answer that is not whole with the
    // cause of a failure, and the line of statistics.
    m_emptyNote = new QLabel(tr("模型没有给出回答。"));
    m_emptyNote->setObjectName(u"emptyNote"_s);
    m_markRow = new QWidget;
    m_markRow->setObjectName(u"endMark"_s);
    auto* markLayout = new QHBoxLayout(m_markRow);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->setSpacing(6);
    m_markIcon = new SymbolLabel(m_markRow);
    m_markLabel = new QLabel(m_markRow);
    m_markLabel->setObjectName(u"endMarkText"_s);
    m_markLabel->setTextFormat(Qt::PlainText);
    m_markLabel->setWordWrap(true);
    QFont markFont = Theme::font(Theme::Font::Subheadline);
    markFont.setWeight(QFont::DemiBold);
    m_markLabel->setFont(markFont);
    markLayout->addWidget(m_markIcon, 0, Qt::AlignTop);
    markLayout->addWidget(m_markLabel, 1);
    m_causeLabel = captionLabel(u"failureCause"_s);
    m_causeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statisticsLabel = captionLabel(u"runStatistics"_s);
    m_contextWarning = captionLabel(u"contextWarning"_s);
    for (QWidget* part : std::initializer_list<QWidget*> {
             m_emptyNote, m_markRow, m_causeLabel, m_statisticsLabel, m_contextWarning}) {
        m_bodyLayout->addWidget(part);
    }
}

void AIInsightCard::connectState()
{
    // The state object decides what a second start does; the buttons stay enabled.
    connect(m_generateButton, &QPushButton::clicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_regenerateButton, &QToolButton::clicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_copyButton, &QPushButton::clicked, this, &AIInsightCard::copyReport);
    connect(m_exportButton, &QPushButton::clicked, this, &AIInsightCard::exportRequested);
    connect(m_stopButton, &QToolButton::clicked, this, [this] { m_viewModel.stopAnalysis(m_startup.slug); });

    connect(&m_viewModel, &AppViewModel::analysisRunChanged, this, [this](const QString& slug) {
        if (slug == m_startup.slug) {
            refresh();
        }
    });
    connect(
        &m_viewModel, &AppViewModel::analysisRunningChanged, this, [this](const QString& slug, bool running) {
            if (slug == m_startup.slug) {
                // A new run is the one to watch, wherever the card stood.
                if (running) {
                    m_chosen.reset();
                }
                refresh();
            }
        });
    connect(&m_viewModel, &AppViewModel::isAILoadingChanged, this, &AIInsightCard::refresh);

    if (!m_library) {
        return;
    }
    // Versions come and go in any window of the application.
    const auto versionsChanged = [this](const QString& slug) {
        if (slug == m_startup.slug) {
            reloadVersions();
            refresh();
        }
    };
    connect(m_library, &AnalysisLibrary::analysisAdded, this, versionsChanged);
    connect(m_library, &AnalysisLibrary::analysisRemoved, this, versionsChanged);
    connect(m_library, &AnalysisLibrary::analysisFinished, this, versionsChanged);
    // A saved analysis another window still writes grows on screen as it is saved.
    connect(m_library, &AnalysisLibrary::analysisSaved, this, [this](const QString& slug, qint64 id) {
        if (slug == m_startup.slug && m_saved && m_saved->version.id == id) {
            m_saved.reset();
            refresh();
        }
    });
    connect(m_library, &AnalysisLibrary::opened, this, [this] {
        reloadVersions();
        refresh();
    });
}

AIInsightCard::~AIInsightCard() = default;

QWidget* AIInsightCard::stopButton() const
{
    return m_stopButton;
}

void AIInsightCard::setRenderPacing(MarkdownWebView::Pacing pacing)
{
    m_pacing = pacing;
    if (m_webView) {
        m_webView->setPacing(pacing);
    }
}

void AIInsightCard::reloadVersions()
{
    if (!m_library) {
        return;
    }
    const LibraryResult<QList<AnalysisVersion>> versions = m_library->versions(m_startup.slug);
    if (versions.ok()) {
        m_versions = versions.value();
        m_readFailure.clear();
    } else {
        m_versions.clear();
        m_readFailure = versions.error().message;
    }
}

AIInsightCard::Current AIInsightCard::current()
{
    using namespace InsightCardState;
    Current shown;
    const std::optional<AnalysisRun> run = m_viewModel.analysisRun(m_startup.slug);
    const bool isOwnRunning = m_viewModel.isAnalysisRunning(m_startup.slug);
    std::optional<VersionList::LiveRun> live;
    if (run) {
        live = VersionList::LiveRun {run->savedId, isOwnRunning};
    }
    QList<qint64> ids;
    ids.reserve(m_versions.size());
    for (const AnalysisVersion& version : std::as_const(m_versions)) {
        ids.append(version.id);
    }
    shown.items = VersionList::items(ids, live);
    shown.index = VersionList::position(shown.items, m_chosen);
    if (shown.index < 0) {
        return shown;
    }
    const VersionList::Item& item = shown.items.at(shown.index);
    if (item.live) {
        shown.run = run;
        shown.isOwnRunning = isOwnRunning;
        return shown;
    }
    if (!m_saved || m_saved->version.id != *item.id) {
        const LibraryResult<SavedAnalysis> saved = m_library->analysis(*item.id);
        if (!saved.ok()) {
            m_saved.reset();
            m_readFailure = saved.error().message;
            return shown;
        }
        m_saved = saved.value();
    }
    shown.run = SavedRun::fromSaved(*m_saved);
    if (m_saved->version.outcome == RunOutcome::Running) {
        shown.origin = m_library->isRecording(*item.id) ? Origin::Elsewhere : Origin::Unfinished;
    } else {
        shown.origin = Origin::Saved;
    }
    return shown;
}

void AIInsightCard::refresh()
{
    using namespace InsightCardState;
    const Current now = current();
    const std::optional<AnalysisRun>& run = now.run;
    const bool isOwnRunning = now.isOwnRunning;
    const bool saved = now.origin != Origin::Window;
    const QString answer = run ? shownAnswer(run->answer, run->isRunning() && !saved) : QString();
    State state;
    state.entry = !run ? Entry::Absent : answer.isEmpty() ? Entry::Empty : Entry::Text;
    state.hasReasoning = run && !run->reasoning.isEmpty();
    state.isLoading = m_viewModel.isAILoading();
    state.isOwnRunning = isOwnRunning;
    state.ending = run ? run->ending : std::nullopt;
    state.hasStatistics = run && run->statistics.has_value();
    state.origin = now.origin;
    state.versionCount = static_cast<int>(now.items.size());
    state.isSaved = run && run->savedId.has_value();
    state.isSaveFailing = run && !saved && !run->saveFailure.isEmpty();
    // Each run starts with the reasoning shown as it comes.
    if (!run || (isOwnRunning && state.entry == Entry::Empty && !state.hasReasoning)) {
        m_reasoningChoice.reset();
    }
    state.reasoningChoice = m_reasoningChoice;
    const Shown show = shown(state);

    // A pressed button often hides itself (generate, stop, regenerate): the keyboard focus stays in
    // the card instead of wandering off to the next field of the window.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool hadFocus = focused == this || isAncestorOf(focused);

    m_thinkingRow->setVisible(show.thinkingRow);
    m_copyButton->setVisible(show.copyButton);
    m_exportButton->setVisible(show.exportButton);
    m_stopButton->setVisible(show.stopButton);
    m_regenerateButton->setVisible(show.regenerateButton);
    m_header->setVisible(show.header);
    showVersionBar(now, show.versionBar, show.deleteButton);
    if (show.notSavedLine) {
        m_libraryLine->setText(
            tr("%1这份分析仍在这里，可以复制；能写入时会自动保存。").arg(run->saveFailure));
    } else {
        m_libraryLine->setText(m_readFailure);
    }
    m_libraryLine->setVisible(!m_libraryLine->text().isEmpty());
    m_generateRow->setVisible(show.body == Body::GenerateButton);
    m_progressRow->setVisible(show.body == Body::Progress);
    showProgress(run, isOwnRunning);
    showReasoning(show.reasoning ? run->reasoning : QString(), show.reasoningOpen,
        isOwnRunning && state.entry != Entry::Text);
    m_emptyNote->setVisible(show.emptyNote);
    if (m_wasOwnRunning && !isOwnRunning && run && run->ending) {
        announceEnd(*run);
    }
    m_wasOwnRunning = isOwnRunning;
    if (run) {
        showEnd(*run, show.mark, show.statistics);
    } else {
        showEnd(AnalysisRun {}, Mark::None, false);
    }

    // An answer emptied for a new run takes its view along: the new text gets a freshly loaded page.
    if (show.webView) {
        showWebView(answer, show.isStreaming);
    } else {
        deleteWebView();
    }

    const bool exportable = state.entry == Entry::Text && !isOwnRunning && now.origin != Origin::Elsewhere;
    const std::optional<AnalysisRun> nowExportable = exportable ? run : std::nullopt;
    const bool exportChanged = nowExportable.has_value() != m_exportable.has_value()
        || (nowExportable
            && (nowExportable->savedId != m_exportable->savedId
                || nowExportable->answer.size() != m_exportable->answer.size()));
    m_exportable = nowExportable;
    if (exportChanged) {
        emit exportableAnalysisChanged();
    }

    // Qt hands the focus of a hidden button to the next in the chain, which may be anywhere.
    // While one run ends and the window still counts as busy, no button may show: the card holds
    // the focus itself until the next refresh gives it to one.
    if (hadFocus
        && (!focused || focused == this || !focused->isVisible() || !focused->isEnabled()
            || !isAncestorOf(QApplication::focusWidget()))) {
        keepFocus();
    }
}

void AIInsightCard::showVersionBar(const Current& shown, bool visible, bool deletable)
{
    m_versionBar->setVisible(visible);
    if (!visible || !shown.run) {
        return;
    }
    m_versionBar->setPosition(shown.index, shown.items.size());
    m_versionBar->setDeletable(deletable);
    const AnalysisRun& run = *shown.run;
    QStringList parts;
    if (run.startedAt.isValid()) {
        parts.append(DateText::minutes(run.startedAt));
    }
    if (!run.model.isEmpty()) {
        parts.append(run.model);
    }
    if (!run.savedId) {
        parts.append(tr("未保存"));
    }
    m_versionBar->setDescription(parts.join(u" · "_s));
}

void AIInsightCard::step(int towardsOlder)
{
    const Current now = current();
    const qsizetype next = now.index + towardsOlder;
    if (now.index < 0 || next < 0 || next >= now.items.size()) {
        return;
    }
    const bool barHadFocus = m_versionBar->isAncestorOf(QApplication::focusWidget());
    m_chosen = now.items.at(next);
    refresh();
    emit contentHeightChanged();
    // At either end the pressed arrow gives way: the keyboard stays on the bar.
    QWidget* pressed = towardsOlder > 0 ? m_versionBar->olderButton() : m_versionBar->newerButton();
    QWidget* other = towardsOlder > 0 ? m_versionBar->newerButton() : m_versionBar->olderButton();
    if (barHadFocus && !pressed->isEnabled() && other->isEnabled()) {
        other->setFocus(Qt::TabFocusReason);
    }
}

void AIInsightCard::deleteShown()
{
    const Current now = current();
    if (!m_library || now.index < 0 || !now.run || !now.run->savedId) {
        return;
    }
    const qint64 id = *now.run->savedId;
    const LibraryResult<SavedAnalysis> removed = m_library->removeAnalysis(id);
    if (!removed.ok()) {
        showUndo(tr("未能删除：%1").arg(removed.error().message), false);
        return;
    }
    m_deleted = removed.value();
    // The card stays where it was: on the next older version, else on the newer one.
    const qsizetype next = now.index + 1 < now.items.size() ? now.index + 1 : now.index - 1;
    m_chosen = next >= 0 ? std::optional(now.items.at(next)) : std::nullopt;
    const QDateTime at = m_deleted->version.createdAt;
    showUndo(at.isValid() ? tr("已删除 %1 的版本").arg(DateText::minutes(at)) : tr("已删除这个版本"), true);
    // The library's signal has brought the list up to date.
    refresh();
    emit contentHeightChanged();
    m_undoButton->setFocus(Qt::OtherFocusReason);
}

void AIInsightCard::undoDelete()
{
    if (!m_library || !m_deleted) {
        return;
    }
    const LibraryResult<qint64> restored = m_library->restoreAnalysis(*m_deleted);
    if (!restored.ok()) {
        showUndo(tr("未能恢复：%1").arg(restored.error().message), true);
        return;
    }
    m_chosen = VersionList::Item {restored.value(), false};
    m_deleted.reset();
    m_undoTimer.stop();
    m_undoRow->hide();
    refresh();
    emit contentHeightChanged();
    if (m_versionBar->isVisible()) {
        m_versionBar->deleteButton()->setFocus(Qt::OtherFocusReason);
    } else {
        keepFocus();
    }
}

void AIInsightCard::showUndo(const QString& text, bool canUndo)
{
    m_undoLabel->setText(text);
    m_undoButton->setVisible(canUndo && m_deleted.has_value());
    m_undoRow->show();
    m_undoTimer.start();
}

void AIInsightCard::showProgress(const std::optional<AnalysisRun>& run, bool isOwnRunning)
{
    if (run && isOwnRunning) {
        m_progressLabel->setText(RunSummary::waiting(run->phase));
        if (!m_tick.isActive()) {
            m_tick.start();
        }
    } else {
        m_tick.stop();
    }
    updateProgressText();
}

void AIInsightCard::updateProgressText()
{
    // The card's own run says where it is and for how long; another startup's only that it runs.
    const std::optional<AnalysisRun> run = m_viewModel.analysisRun(m_startup.slug);
    if (run && run->isRunning()) {
        m_thinkingLabel->setText(
            RunSummary::progress(run->phase, std::chrono::milliseconds(run->clock.elapsed())));
    } else {
        m_thinkingLabel->setText(tr("Quarnel 正在深度思考中..."));
    }
}

void AIInsightCard::showReasoning(const QString& reasoning, bool open, bool live)
{
    m_reasoning->setVisible(!reasoning.isEmpty());
    m_reasoningText->setVisible(open);
    {
        const QSignalBlocker quiet(m_reasoningToggle);
        m_reasoningToggle->setChecked(open);
    }
    m_reasoningToggle->setIcon(
        Icons::icon(open ? u"chevron.down" : u"chevron.right", Theme::Color::Secondary));
    // Only what is new is appended; another text (another version) replaces it. An empty field is
    // not cleared again: that costs a full relayout, once for every piece of an answer.
    if (!reasoning.startsWith(m_reasoningShown)) {
        m_reasoningText->clear();
        m_reasoningShown.clear();
    }
    if (reasoning.size() == m_reasoningShown.size()) {
        return;
    }
    // Appended as it comes; while the model still reasons the end stays in view, unless the
    // reader scrolled up in it.
    QScrollBar* bar = m_reasoningText->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 4;
    QTextCursor cursor(m_reasoningText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(reasoning.sliced(m_reasoningShown.size()));
    m_reasoningShown = reasoning;
    if (live && atEnd) {
        bar->setValue(bar->maximum());
    }
}

void AIInsightCard::fitReasoningHeight()
{
    const QMargins margins = m_reasoningText->contentsMargins();
    const int content = int(std::ceil(m_reasoningText->document()->size().height()));
    const int height = std::min(content + margins.top() + margins.bottom(), maxReasoningHeight);
    if (height != m_reasoningText->height()) {
        m_reasoningText->setFixedHeight(height);
        QScrollBar* bar = m_reasoningText->verticalScrollBar();
        if (m_viewModel.isAnalysisRunning(m_startup.slug)) {
            bar->setValue(bar->maximum());
        }
        emit contentHeightChanged();
    }
}

void AIInsightCard::showEnd(const AnalysisRun& run, InsightCardState::Mark mark, bool statistics)
{
    using InsightCardState::Mark;
    using Ending = AnalysisRun::Ending;
    QString text;
    switch (mark) {
    case Mark::None:
        break;
    case Mark::Stopped:
        text = RunSummary::mark(Ending::Stopped, run.failureMessage);
        break;
    case Mark::CutAtLength:
        text = RunSummary::mark(Ending::CutAtLength, run.failureMessage);
        break;
    case Mark::Failed:
        text = RunSummary::mark(Ending::Failed, run.failureMessage);
        break;
    case Mark::Unfinished:
        text = tr("未完成：生成时应用已退出，这里是最后一次保存的内容");
        break;
    case Mark::Elsewhere:
        text = tr("正在另一个窗口中生成，这里是目前已保存的内容");
        break;
    }
    m_markRow->setVisible(mark != Mark::None);
    m_markLabel->setText(text);
    const bool failed = mark == Mark::Failed;
    m_causeLabel->setText(failed ? run.failureCause : QString());
    m_causeLabel->setVisible(failed && !run.failureCause.isEmpty());
    m_statisticsLabel->setText(statistics ? RunSummary::statistics(run) : QString());
    m_statisticsLabel->setVisible(!m_statisticsLabel->text().isEmpty());
    m_contextWarning->setText(statistics ? RunSummary::contextWarning(run) : QString());
    m_contextWarning->setVisible(!m_contextWarning->text().isEmpty());
    // Colours and symbol follow the mark; refreshed for every piece of an answer, they would cost
    // more than the rest of the card.
    if (mark != m_shownMark) {
        m_shownMark = mark;
        updateEndColours();
    }
}

void AIInsightCard::announceEnd(const AnalysisRun& run)
{
    using Ending = AnalysisRun::Ending;
    switch (*run.ending) {
    case Ending::Finished:
        m_liveStatus->announce(tr("分析已完成"));
        break;
    case Ending::CutAtLength:
        m_liveStatus->announce(tr("分析已结束：%1").arg(RunSummary::mark(Ending::CutAtLength, {})));
        break;
    case Ending::Stopped:
        m_liveStatus->announce(tr("已停止生成"));
        break;
    case Ending::Failed:
        m_liveStatus->announce(tr("分析失败：%1").arg(run.failureMessage));
        break;
    }
}

void AIInsightCard::updateEndColours()
{
    // Stopped, cut or unfinished: orange, the answer is there but not whole; failed: red; still
    // being written elsewhere: blue.
    using InsightCardState::Mark;
    const QPalette& p = palette();
    const Theme::Color tint = m_shownMark == Mark::Failed ? Theme::Color::Red
        : m_shownMark == Mark::Elsewhere                  ? Theme::Color::Blue
                                                          : Theme::Color::Orange;
    const QColor colour = Theme::color(tint, p);
    Theme::setPaletteColor(m_markLabel, QPalette::WindowText, colour);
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
    const int size = symbol == u"stop.fill" ? textHeight / 2 + 1 : textHeight - 2;
    m_markIcon->setFixedSize(textHeight, textHeight);
    m_markIcon->setSymbol(symbol, size, colour, Icons::Weight::Bold);
}

void AIInsightCard::keepFocus()
{
    for (QWidget* button :
        std::initializer_list<QWidget*> {m_stopButton, m_regenerateButton, m_copyButton, m_generateButton}) {
        if (button->isVisibleTo(this)) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void AIInsightCard::showWebView(const QString& text, bool isStreaming)
{
    if (!m_webView) {
        m_webView = new MarkdownWebView(m_box);
        m_webView->setObjectName(u"markdownWebView"_s);
        m_webView->setPacing(m_pacing);
        connect(m_webView, &MarkdownWebView::heightChanged, this, &AIInsightCard::contentHeightChanged);
        m_bodyLayout->insertWidget(m_bodyLayout->indexOf(m_emptyNote), m_webView);
        // The page is read after the reasoning, not after the rest of the window.
        connect(m_webView, &MarkdownWebView::focusableAdded, this, [this](QWidget* page) {
            QWidget* before = m_reasoningText;
            if (before->focusPolicy() == Qt::NoFocus) {
                before = m_reasoningToggle;
            }
            QWidget::setTabOrder(before, page);
        });
    }
    // The text first, then the flag: at the end of a stream the page sees its last text before
    // it hears that the stream is over.
    m_webView->setContent(text);
    m_webView->setStreaming(isStreaming);
}

void AIInsightCard::deleteWebView()
{
    delete m_webView;
}

bool AIInsightCard::canCopyReport() const
{
    // As for export: whole and no longer written, whether or not another analysis of the window
    // (the queue's) keeps the button hidden.
    return m_exportable.has_value();
}

void AIInsightCard::copyReport()
{
    const std::optional<AnalysisRun> shown = current().run;
    if (!shown || !canCopyReport()) {
        return;
    }
    // The Markdown at once; the rendered page joins it when it is ready.
    QGuiApplication::clipboard()->setText(shown->answer);
    copyRenderedHtml(shown->answer);
    setShowCopiedAlert(true);
    // Each press ends its own confirmation; a later press does not extend an earlier one.
    QTimer::singleShot(copiedConfirmationMs, this, [this] { setShowCopiedAlert(false); });
}

void AIInsightCard::copyRenderedHtml(const QString& markdown)
{
    delete m_clipboardRenderer.data();
    auto* renderer = new ExportRenderer(this);
    m_clipboardRenderer = renderer;
    connect(renderer, &ExportRenderer::failed, renderer, &QObject::deleteLater);
    connect(renderer, &ExportRenderer::htmlReady, this, [renderer, markdown](const QString& html) {
        renderer->deleteLater();
        // Only beside the text it renders: the user may have copied something else meanwhile.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* now = clipboard->mimeData();
        if (!now || now->hasHtml() || now->text() != markdown) {
            return;
        }
        auto* both = new QMimeData;
        both->setText(markdown);
        both->setHtml(u"<meta charset=\"utf-8\">"_s + html);
        clipboard->setMimeData(both);
    });
    renderer->renderHtml(markdown);
}

void AIInsightCard::setShowCopiedAlert(bool show)
{
    if (show == m_showCopiedAlert) {
        return;
    }
    m_showCopiedAlert = show;
    updateCopyButton();
}

void AIInsightCard::updateCopyButton()
{
    const Theme::Color tint = m_showCopiedAlert ? Theme::Color::Green : Theme::Color::Blue;
    m_copyButton->setText(m_showCopiedAlert ? tr("已复制") : tr("复制报告"));
    m_copyButton->setIcon(
        Icons::icon(m_showCopiedAlert ? u"checkmark" : u"doc.on.doc", tint, Icons::Weight::Bold));
    const QColor colour = Theme::color(tint, palette());
    const QColor focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, palette()), 0.6);
    m_copyButton->setStyleSheet(ButtonStyle::tinted(colour, focusRing).styleSheet());
    const QColor blue = Theme::color(Theme::Color::Blue, palette());
    m_exportButton->setIcon(Icons::icon(u"square.and.arrow.down", blue, Icons::Weight::Bold));
    m_exportButton->setStyleSheet(ButtonStyle::tinted(blue, focusRing).styleSheet());
}

void AIInsightCard::updateColours()
{
    const QPalette& p = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, p);
    for (QWidget* quiet : std::initializer_list<QWidget*> {
             m_thinkingLabel, m_progressLabel, m_emptyNote, m_causeLabel, m_statisticsLabel, m_undoLabel}) {
        Theme::setPaletteColor(quiet, QPalette::WindowText, secondary);
    }
    Theme::setPaletteColor(m_libraryLine, QPalette::WindowText, Theme::color(Theme::Color::Orange, p));
    Theme::setPaletteColor(m_undoButton, QPalette::ButtonText, Theme::color(Theme::Color::Blue, p));
    m_reasoningToggle->setStyleSheet(
        u"QToolButton { color: %1; background: transparent; border: 1px solid transparent; border-radius: "
        u"4px; "
        u"padding: 1px 4px 1px 0px; } QToolButton:hover { color: %2; } QToolButton:focus { border-color: %3; }"_s
            .arg(Theme::cssColor(secondary), Theme::cssColor(Theme::color(Theme::Color::Primary, p)),
                Theme::cssColor(Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.6))));
    Theme::setPaletteColor(m_contextWarning, QPalette::WindowText, Theme::color(Theme::Color::Orange, p));
    // The reasoning reads as a quotation: quieter text behind a rule, on the card's own ground.
    QPalette reasoning = m_reasoningText->palette();
    reasoning.setColor(QPalette::Base, Qt::transparent);
    reasoning.setColor(QPalette::Text, secondary);
    m_reasoningText->setPalette(reasoning);
    m_reasoningText->setStyleSheet(
        u"QTextEdit { border: none; border-left: 2px solid %1; padding-left: 6px; "
        u"background: transparent; }"_s.arg(Theme::cssColor(Theme::color(Theme::Color::Separator, p))));
    updateEndColours();
    const int iconSize = QFontMetrics(m_title->font()).height();
    m_titleIcon->setSymbol(
        u"sparkles", iconSize, Theme::color(Theme::Color::Primary, p), Icons::Weight::Bold);
    m_titleIcon->setFixedSize(iconSize, iconSize);

    const QColor orange = Theme::color(Theme::Color::Orange, p);
    ButtonStyle style;
    // The label reads at 4.5:1 on the fill in every state: white on the light theme's deeper
    // orange, near-black on the dark theme's bright one.
    style.text = Theme::textOn(orange);
    style.background = orange;
    style.hover = Theme::readable(orange.lighter(108), {style.text});
    style.pressed = Theme::readable(orange.darker(112), {style.text});
    style.focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.7);
    style.radius = 7;
    style.paddingVertical = 7;
    style.paddingHorizontal = 16;
    style.bold = true;
    m_generateButton->setStyleSheet(style.styleSheet());
    m_generateButton->setFont(Theme::font(Theme::Font::Body));
    updateCopyButton();
    update();
}

void AIInsightCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::FontChange) {
        updateEndColours();
    }
    QWidget::changeEvent(event);
}

void AIInsightCard::paintEvent(QPaintEvent* /*event*/)
{
    // The box: rounded, lightly tinted, with a hairline edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    const bool dark = Theme::isDark(p);
    const QRectF box = QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, Theme::withOpacity(Theme::color(Theme::Color::Primary, p), dark ? 0.05 : 0.03));
    painter.setPen(QPen(Theme::color(Theme::Color::Separator, p), 1));
    painter.drawPath(path);
}
