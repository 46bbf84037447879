#pragma once

#include "service/Startup.h"

#include <QObject>

#include <functional>

class AnalysedStartups;
class AppViewModel;
class QMenu;

// What a startup row's menu offers besides the queue: analyse it now, copy its name, open its
// website (when it has one), star or unstar it, and show it in the library (when the library keeps
// an analysis of it). The list it belongs to carries out the requests that concern the list.
class StartupRowActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupRowActions)

public:
    explicit StartupRowActions(AppViewModel& viewModel, QObject* parent = nullptr);
    ~StartupRowActions() override;

    // "生成分析" first; `afterAnalyse` adds what goes right under it (the queue's entry).
    void fill(QMenu& menu, const Startup& startup, const std::function<void(QMenu&)>& afterAnalyse);

signals:
    void analyseRequested(const Startup& startup);
    void showInLibraryRequested(const Startup& startup);

private:
    AppViewModel& m_viewModel;
    AnalysedStartups* m_analysed = nullptr; // only with a library
};
