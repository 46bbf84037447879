/*
 * Holds two actions that queue whatever the list's callback returns, one skipping and one
 * including startups with a finished analysis, plus the per-row menu entry. Toolbar buttons made
 * here share the first action and carry both in their menu. All visible texts are set in
 * retranslate, which runs at construction, for each new button and on LanguageChange.
 */
#include "sidebar/queue/QueueActions.h"

#include "common/Icons.h"
#include "common/Theme.h"
#include "state/AnalysisQueue.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

QueueActions::QueueActions(
    AnalysisQueue& queue, std::function<QList<Startup>()> shownStartups, QWidget& parent)
    : QObject(&parent)
    , m_queue(queue)
    , m_parent(parent)
    , m_shownStartups(std::move(shownStartups))
    , m_queueAllAction(new QAction(Icons::icon(u"text.badge.plus", Theme::Color::Primary), QString(), this))
    , m_requeueAllAction(new QAction(this))
{
    m_queueAllAction->setObjectName(u"queueAllAction"_s);
    // queueShown passes the flag on as enqueue's second argument: false here, true for the requeue
    // action.
    connect(m_queueAllAction, &QAction::triggered, this, [this] { queueShown(false); });
    m_requeueAllAction->setObjectName(u"requeueAllAction"_s);
    connect(m_requeueAllAction, &QAction::triggered, this, [this] { queueShown(true); });
    // Runs before any button exists; createButton calls it again so each new button gets its
    // accessible name.
    retranslate();
}

QueueActions::~QueueActions() = default;

QToolButton* QueueActions::createButton()
{
    auto* button = new QToolButton;
    button->setObjectName(u"queueAllButton"_s);
    // The default action gives the button its icon, text and enabled state, so setAnythingLoaded
    // reaches every button.
    button->setDefaultAction(m_queueAllAction);
    auto* menu = new QMenu(button);
    menu->setObjectName(u"queueAllMenu"_s);
    menu->addAction(m_queueAllAction);
    menu->addAction(m_requeueAllAction);
    button->setMenu(menu);
    // A click on the main part queues without requeueing; the arrow opens the menu holding both
    // actions.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::TabFocus);
    // Kept through QPointer so a button deleted by its owner drops out in retranslate instead of
    // being used after it is gone.
    m_buttons.append(button);
    retranslate();
    return button;
}

void QueueActions::setAnythingLoaded(bool loaded)
{
    m_queueAllAction->setEnabled(loaded);
    m_requeueAllAction->setEnabled(loaded);
}

void QueueActions::addStartupActions(QMenu& menu, const Startup& startup)
{
    // Read once when the menu is built; while queued the entry stays, disabled, with the other
    // text.
    const bool queued = m_queue.isQueued(startup.slug);
    // Asked for by name: analysed even when it has a finished analysis.
    QAction* add = menu.addAction(queued ? tr("已在分析队列中") : tr("加入分析队列"), this,
        [this, startup] { m_queue.enqueue({startup}, true); });
    add->setObjectName(u"enqueueStartupAction"_s);
    add->setEnabled(!queued);
}

void QueueActions::queueShown(bool includeFinished)
{
    // What the list shows when asked is what is queued, whatever it shows by the time of the answer.
    const QList<Startup> startups = m_shownStartups();
    // Ten or fewer are queued at once and eleven or more go through the question. An empty list
    // also reaches enqueue directly.
    if (startups.size() <= confirmAbove) {
        m_queue.enqueue(startups, includeFinished);
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Question, tr("分析全部已加载项目"),
        tr("将分析 %1 个项目，继续吗？").arg(startups.size()), QMessageBox::NoButton, &m_parent);
    question->setObjectName(u"queueAllConfirmation"_s);
    // Opened with open() and deleted on close, so this returns before the user answers.
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* analyse = question->addButton(tr("分析"), QMessageBox::AcceptRole);
    analyse->setObjectName(u"queueAllConfirmButton"_s);
    question->addButton(tr("取消"), QMessageBox::RejectRole)->setObjectName(u"queueAllCancelButton"_s);
    // Analyse is the default button, so Enter confirms.
    question->setDefaultButton(analyse);
    // finished fires however the box closes, Escape included; only a click on Analyse enqueues.
    connect(question, &QMessageBox::finished, this, [this, question, analyse, startups, includeFinished] {
        if (question->clickedButton() == analyse) {
            m_queue.enqueue(startups, includeFinished);
        }
    });
    question->open();
}

bool QueueActions::event(QEvent* event)
{
    // The widget it belongs to passes the change on to it.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    // Handing the event on keeps QObject's own handling of every event type.
    return QObject::event(event);
}

void QueueActions::retranslate()
{
    m_queueAllAction->setText(tr("分析全部已加载项目"));
    m_queueAllAction->setIconText(tr("全部分析"));
    m_queueAllAction->setToolTip(tr("按列表的顺序分析列表显示的项目，已有完整分析的跳过"));
    m_requeueAllAction->setText(tr("重新分析全部已加载项目"));
    m_requeueAllAction->setToolTip(tr("按列表的顺序分析列表显示的项目，包括已有分析的"));
    // QPointer turns null when its button is destroyed, so dead buttons are dropped before the
    // loop.
    m_buttons.removeIf([](const QPointer<QToolButton>& button) { return button.isNull(); });
    for (QToolButton* button : std::as_const(m_buttons)) {
        button->setAccessibleName(tr("分析全部已加载项目"));
    }
}
