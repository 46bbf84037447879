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

// What the sidebar hands to the window's analysis queue: every loaded startup
// ("分析全部已加载项目", and the variant that analyses again those with a finished analysis too),
// or one row's startup from its menu, which the queue itself says is in it already.
class QueueActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueActions)

public:
    // `loadedStartups` gives the records to queue, in the order they are to run.
    QueueActions(
        AnalysisQueue& queue, std::function<QList<Startup>()> loadedStartups, QObject* parent = nullptr);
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

    AnalysisQueue& m_queue;
    std::function<QList<Startup>()> m_loadedStartups;
    QAction* m_queueAllAction;
    QAction* m_requeueAllAction;
    QList<QPointer<QToolButton>> m_buttons;
};
