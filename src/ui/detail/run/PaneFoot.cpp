#include "detail/run/PaneFoot.h"

#include "detail/card/AIInsightCard.h"
#include "detail/run/CardActionBar.h"
#include "detail/run/StopBar.h"
#include "state/AppViewModel.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

PaneFoot::PaneFoot(AppViewModel& viewModel, QScrollArea& scrollArea, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_scrollArea(scrollArea)
    , m_stopBar(new StopBar(this))
    , m_actionBar(new CardActionBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stopBar);
    layout->addWidget(m_actionBar);
    m_stopBar->hide();
    m_actionBar->hide();
    hide();

    m_update.setSingleShot(true);
    m_update.setInterval(0);
    connect(&m_update, &QTimer::timeout, this, &PaneFoot::updateBars);
    connect(&m_viewModel, &AppViewModel::analysisRunningChanged, this, &PaneFoot::updateLater);
    connect(&m_viewModel, &AppViewModel::analysisRunChanged, this, &PaneFoot::updateLater);
    connect(m_scrollArea.verticalScrollBar(), &QScrollBar::valueChanged, this, &PaneFoot::updateLater);
    connect(m_scrollArea.verticalScrollBar(), &QScrollBar::rangeChanged, this, &PaneFoot::updateLater);
    m_viewport = m_scrollArea.viewport();
    m_viewport->installEventFilter(this);
    connectBars();
}

PaneFoot::~PaneFoot() = default;

void PaneFoot::connectBars()
{
    connect(m_stopBar, &StopBar::stopClicked, this, [this] {
        if (m_card) {
            m_viewModel.stopAnalysis(m_card->slug());
        }
    });
    connect(m_actionBar, &CardActionBar::copyClicked, this, [this] {
        if (m_card && m_card->canCopyReport()) {
            m_card->copyReport();
            m_actionBar->confirmCopy();
        }
    });
    connect(m_actionBar, &CardActionBar::exportClicked, this, &PaneFoot::exportRequested);
    // The card's own regenerate: the state object's start for the selected startup.
    connect(m_actionBar, &CardActionBar::regenerateClicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_actionBar, &CardActionBar::olderClicked, this, [this] {
        if (m_card) {
            m_card->stepVersion(+1);
        }
    });
    connect(m_actionBar, &CardActionBar::newerClicked, this, [this] {
        if (m_card) {
            m_card->stepVersion(-1);
        }
    });
}

void PaneFoot::setCard(AIInsightCard* card)
{
    if (card == m_card) {
        updateLater();
        return;
    }
    if (m_card) {
        disconnect(m_card, nullptr, this, nullptr);
    }
    m_card = card;
    if (m_card) {
        connect(m_card, &AIInsightCard::shownChanged, this, &PaneFoot::updateLater);
    }
    // Nothing of the last card's stays until the layouts have settled.
    updateBars();
    updateLater();
}

bool PaneFoot::isOutOfView(const QWidget& widget) const
{
    const QWidget* viewport = m_scrollArea.viewport();
    const QRect inViewport(widget.mapTo(viewport, QPoint(0, 0)), widget.size());
    return !widget.isVisible() || !viewport->rect().contains(inViewport);
}

void PaneFoot::updateBars()
{
    bool stop = false;
    bool actions = false;
    if (m_card) {
        const QString& slug = m_card->slug();
        const std::optional<AnalysisRun> run = m_viewModel.analysisRun(slug);
        if (run && m_viewModel.isAnalysisRunning(slug)) {
            stop = isOutOfView(*m_card->stopButton());
            if (stop) {
                m_stopBar->setRun(*run);
            }
        } else {
            const InsightCardController::View& view = m_card->view();
            // Only once the header has gone above the view while some of the card is still in it.
            const QWidget* header = m_card->actionsArea();
            const QWidget* viewport = m_scrollArea.viewport();
            actions = view.show.header && !view.isOwnRunning && header->isVisibleTo(m_card)
                && header->mapTo(viewport, QPoint(0, header->height())).y() <= 0
                && m_card->mapTo(viewport, QPoint(0, m_card->height())).y() > 0;
            if (actions) {
                m_actionBar->display(view.show, view.versionIndex, view.versionCount);
            }
        }
    }
    m_stopBar->setVisible(stop);
    m_actionBar->setVisible(actions);
    setVisible(stop || actions);
}

bool PaneFoot::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_viewport) {
        updateLater();
    }
    return QWidget::eventFilter(watched, event);
}
