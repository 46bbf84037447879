/*
 * Fills a startup row's context menu. fill adds the analyse action, lets the caller insert entries
 * right below it, then adds copy-name and, for a usable web address, open-website. The star toggle
 * and show-in-library are added only when the view model has a library. Analyse and
 * show-in-library re-emit as signals; the other actions act directly.
 */
#include "sidebar/list/StartupRowActions.h"

#include "common/WebLink.h"
#include "library/AnalysisLibrary.h"
#include "library/lists/AnalysedStartups.h"
#include "state/AppViewModel.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>

using namespace Qt::StringLiterals;

StartupRowActions::StartupRowActions(AppViewModel& viewModel, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
{
    if (AnalysisLibrary* library = m_viewModel.library()) {
        // Built only when a library exists at construction; without it, show-in-library is never
        // offered.
        m_analysed = new AnalysedStartups(*library, this);
    }
}

StartupRowActions::~StartupRowActions() = default;

void StartupRowActions::fill(
    QMenu& menu, const Startup& startup, const std::function<void(QMenu&)>& afterAnalyse)
{
    const bool running = m_viewModel.isAnalysisRunning(startup.slug);
    QAction* analyse = menu.addAction(
        running ? tr("正在分析") : tr("生成分析"), this, [this, startup] { emit analyseRequested(startup); });
    analyse->setObjectName(u"rowAnalyseAction"_s);
    // While that startup's analysis runs, the entry reads "正在分析" and cannot be chosen.
    analyse->setEnabled(!running);
    if (afterAnalyse) {
        afterAnalyse(menu);
    }
    menu.addSeparator();

    const QString name = startup.name;
    menu.addAction(tr("复制名称"), this, [name] { QGuiApplication::clipboard()->setText(name); })
        ->setObjectName(u"rowCopyNameAction"_s);
    // An address that httpUrl rejects leaves the open-website entry out.
    if (const std::optional<QUrl> website = WebLink::httpUrl(startup.website)) {
        menu.addAction(tr("打开官网"), this, [url = *website] { QDesktopServices::openUrl(url); })
            ->setObjectName(u"rowOpenWebsiteAction"_s);
    }

    AnalysisLibrary* library = m_viewModel.library();
    if (!library) {
        return;
    }
    menu.addSeparator();
    // The star state is read when the menu is filled; the action sets the opposite of what the
    // menu showed.
    const bool starred = library->isStarred(startup.slug);
    menu.addAction(starred ? tr("取消星标") : tr("加星标"), this,
            [library, startup, starred] { library->setStarred(startup, !starred); })
        ->setObjectName(u"rowStarAction"_s);
    if (m_analysed && m_analysed->contains(startup.slug)) {
        menu.addAction(tr("在资料库中显示"), this, [this, startup] { emit showInLibraryRequested(startup); })
            ->setObjectName(u"rowShowInLibraryAction"_s);
    }
}
