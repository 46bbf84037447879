#pragma once

#include "service/Startup.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class AnalysisQueue;
class QAction;
class QMenu;
class QToolButton;
class QWidget;

// What the sidebar hands to the window's analysis queue: the startups the list shows, in its order
// ("分析全部已加载项目", and the variant that analyses again those with a finished analysis too),
// asking first when they are more than confirmAbove; or one row's startup from its menu, which the
// queue itself says is in it already.
class QueueActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueActions)

public:
    // More than this many are queued only once the user says so.
    static constexpr qsizetype confirmAbove = 10;

    // `shownStartups` gives the records to queue, in the order they are to run; the question is
    // asked over `parent`.
    QueueActions(AnalysisQueue& queue, std::function<QList<Startup>()> shownStartups, QWidget& parent);
    ~QueueActions() override;

    QAction* queueAllAction() const { return m_queueAllAction; }
    QAction* requeueAllAction() const { return m_requeueAllAction; }
    // A toolbar button that queues them all, its menu holding both actions.
    QToolButton* createButton();
    // Both only while something is loaded.
    void setAnythingLoaded(bool loaded);

    // Adds "加入分析队列" for the startup to a row's menu; it reads "已在分析队列中" while queued.
    void addStartupActions(QMenu& menu, const Startup& startup);

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();
    // Queues what is shown now, once confirmed when it is many.
    void queueShown(bool includeFinished);

    AnalysisQueue& m_queue;
    QWidget& m_parent;
    std::function<QList<Startup>()> m_shownStartups;
    QAction* m_queueAllAction;
    QAction* m_requeueAllAction;
    QList<QPointer<QToolButton>> m_buttons;
};
