/*
 * Builds a main window around one MainView: its menus, its status-bar notices, desktop
 * notifications for finished analyses, and the saving and restoring of its placement. Signals from
 * the view model, the detail view and the application's focus changes recompute which actions are
 * enabled, and opening a menu recomputes them again. Copy acts on whatever has the focus: a line
 * edit, a label with selected text, or the web view around the focused widget. Analysis and list
 * exports are handed to their exporters. A success shows an ExportNotice; a failed analysis export
 * shows a warning strip that can be dismissed. The status bar is visible only while one of these
 * notices exists.
 */
#include "app/MainWindow.h"

#include "app/DesktopNotifier.h"
#include "app/ExportNotice.h"
#include "app/ListExporter.h"
#include "app/MainView.h"
#include "app/QuarnelApp.h"
#include "app/RunNotice.h"
#include "app/WindowPlacement.h"
#include "common/Icons.h"
#include "common/SymbolLabel.h"
#include "common/Theme.h"
#include "detail/DetailView.h"
#include "detail/export/AnalysisExporter.h"
#include "sidebar/browse/StartupListView.h"
#include "state/AnalysisQueue.h"
#include "state/AppViewModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// This walks up the parents, so focus on a web view's inner child widget still finds the view. It
// gives nullptr once the top is reached.
QWebEngineView* enclosingWebView(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<QWebEngineView*>(widget)) {
            return view;
        }
    }
    return nullptr;
}

// What Copy would copy from, if anything. A masked field never gives its text away.
enum class CopySource { None, LineEdit, Label, WebView };

CopySource copySource(QWidget* focus)
{
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        // A field showing dots or nothing gives None even when text is selected.
        return edit->echoMode() == QLineEdit::Normal && edit->hasSelectedText() ? CopySource::LineEdit
                                                                                : CopySource::None;
    }
    if (auto* label = qobject_cast<QLabel*>(focus)) {
        return label->hasSelectedText() ? CopySource::Label : CopySource::None;
    }
    // This is checked last, so a line edit or a label inside a web view is matched by the casts
    // above first.
    if (QWebEngineView* view = enclosingWebView(focus)) {
        return view->hasSelection() ? CopySource::WebView : CopySource::None;
    }
    return CopySource::None;
}

QKeySequence preferencesShortcut()
{
    // Not every desktop defines one; Ctrl+, is what users of other apps expect there.
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Preferences);
    return standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : standard.first();
}

} // namespace

MainWindow::MainWindow(QuarnelApp& app, QWidget* parent)
    : QMainWindow(parent)
    , m_view(new MainView(app.settings(), app.trustMRR(), app.ollama(), app.logoCache(), app.library()))
    , m_exporter(new AnalysisExporter(*this, this))
    , m_listExporter(new ListExporter(*this, this))
{
    // Closing destroys the window; closeEvent emits closing before that happens.
    setAttribute(Qt::WA_DeleteOnClose);
    // One queued request at a time per model server, whichever window's queue it comes from.
    m_view->viewModel().setModelServerTurns(app.modelServerTurns());
    setCentralWidget(m_view);
    setMinimumSize(smallestSize);
    // A saved place, restored after this, wins over it.
    resize(WindowPlacement::firstSize(preferredSize, smallestSize, screen()->availableGeometry()));
    buildMenus(app);
    retranslate();
    // The signal comes from the application, not from this window, so the destructor disconnects
    // it.
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::updateCopyAction);

    DetailView* detail = m_view->detailView();
    connect(detail, &DetailView::exportRequested, this, &MainWindow::exportShown);
    connect(detail, &DetailView::exportableAnalysisChanged, this, &MainWindow::updateExportAction);
    // One signal drives both the Export action and the Copy Report action.
    connect(detail, &DetailView::exportableAnalysisChanged, this, &MainWindow::updateCopyAction);
    connect(detail, &DetailView::settingsRequested, &app, &QuarnelApp::showSettingsWindow);
    connect(m_exporter, &AnalysisExporter::exported, this, &MainWindow::showExportNotice);
    connect(m_listExporter, &ListExporter::exported, this, &MainWindow::showExportNotice);
    // A failed list export is told by ListExporter's own message box, not by this strip.
    connect(m_exporter, &AnalysisExporter::exportFailed, this, &MainWindow::showNotice);
    updateExportAction();
    watchForNotices(app);
}

MainWindow::~MainWindow()
{
    // Focus moves while the widgets below are torn down; this window no longer listens.
    disconnect(qApp, nullptr, this, nullptr);
}

void MainWindow::buildMenus(QuarnelApp& app)
{
    // Menu titles and action texts start empty; retranslate fills them now and again on every
    // LanguageChange.
    m_fileMenu = menuBar()->addMenu(QString());
    QMenu* file = m_fileMenu;
    m_newWindow = file->addAction(QString(), &app, [&app] { app.openMainWindow(); });
    m_newWindow->setShortcut(QKeySequence::New);
    m_closeWindow = file->addAction(QString(), this, &QWidget::close);
    m_closeWindow->setShortcut(QKeySequence::Close);
    file->addSeparator();
    m_export = file->addAction(QString(), this, &MainWindow::exportShown);
    m_export->setShortcut(QKeySequence::SaveAs);
    m_exportList = file->addAction(QString(), this, &MainWindow::exportList);
    m_exportList->setObjectName(u"exportListAction"_s);
    // Menus show what there is to export when they open; the list's own changes count at once.
    connect(file, &QMenu::aboutToShow, this, &MainWindow::updateExportListAction);
    // The connection is queued so that shownCount is read after the list view has taken the new
    // startups.
    connect(&m_view->viewModel(), &AppViewModel::startupsChanged, this, &MainWindow::updateExportListAction,
        Qt::QueuedConnection); // once the list has taken them
    connect(m_view, &MainView::sidebarChanged, this, &MainWindow::updateExportListAction);
    updateExportListAction();
    file->addSeparator();
    m_settings = file->addAction(QString(), &app, [&app] { app.showSettingsWindow(); });
    m_settings->setShortcut(preferencesShortcut());
    // These roles let Qt move the actions into the application menu on macOS.
    m_settings->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    m_quit = file->addAction(QString(), &app, &QuarnelApp::quit);
    m_quit->setShortcut(QKeySequence::Quit);
    m_quit->setMenuRole(QAction::QuitRole);

    m_editMenu = menuBar()->addMenu(QString());
    QMenu* edit = m_editMenu;
    m_copy = edit->addAction(QString(), this, &MainWindow::copyFromFocus);
    m_copy->setShortcut(QKeySequence::Copy);
    m_copyReport = edit->addAction(QString(), m_view->detailView(), &DetailView::copyReport);
    m_copyReport->setObjectName(u"copyReportAction"_s);
    // Menus show what Copy would do when they open.
    connect(edit, &QMenu::aboutToShow, this, &MainWindow::updateCopyAction);
    updateCopyAction();

    m_analysisMenu = menuBar()->addMenu(QString());
    QMenu* analysis = m_analysisMenu;
    m_generate = analysis->addAction(QString(), this, &MainWindow::generateForSelection);
    m_generate->setObjectName(u"generateAction"_s);
    // Two shortcuts are set so that both the main Return key and the keypad Enter trigger the
    // action.
    m_generate->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    AppViewModel& state = m_view->viewModel();
    connect(&state, &AppViewModel::selectedStartupChanged, this, &MainWindow::updateGenerateAction);
    connect(&state, &AppViewModel::analysisRunChanged, this, &MainWindow::updateGenerateAction);
    connect(&state, &AppViewModel::analysisRunningChanged, this, &MainWindow::updateGenerateAction);
    updateGenerateAction();
}

void MainWindow::updateGenerateAction()
{
    const AppViewModel& state = m_view->viewModel();
    const std::optional<Startup>& selected = state.selectedStartup();
    // The action is disabled with no selection, or while that startup's analysis runs.
    m_generate->setEnabled(selected && !state.isAnalysisRunning(selected->slug));
    // The text offers to generate again once a run exists for the selected slug.
    const bool again = selected && state.analysisRun(selected->slug).has_value();
    m_generate->setText(again ? tr("重新生成分析(&G)") : tr("生成分析(&G)"));
}

void MainWindow::generateForSelection()
{
    AppViewModel& state = m_view->viewModel();
    const std::optional<Startup>& selected = state.selectedStartup();
    // The state is checked again here, since it may have changed after the last update of the
    // action.
    if (selected && !state.isAnalysisRunning(selected->slug)) {
        state.generateAnalysis();
    }
}

void MainWindow::watchForNotices(QuarnelApp& app)
{
    AppViewModel& state = m_view->viewModel();
    AnalysisQueue& queue = state.analysisQueue();
    // The application's clients may go before its windows when it quits.
    const QPointer<DesktopNotifier> notifier = &app.notifier();
    connect(&queue, &AnalysisQueue::finished, this, [this, &queue, notifier] {
        if (notifier && !isActiveWindow()) {
            const RunNotice notice = RunNotice::forQueue(queue);
            notifier->notify(notice.title, notice.body);
        }
    });
    connect(&state, &AppViewModel::analysisRunningChanged, this,
        [this, &state, &queue, notifier](const QString& slug, bool running) {
            // Only the change to not running is told, and only while this window is not the active
            // one.
            if (running || !notifier || isActiveWindow()) {
                return;
            }
            // The queue's own runs are told once, as a round.
            const std::optional<AnalysisRun> run = state.analysisRun(slug);
            // Runs the queue started are skipped here; its finished handler tells them together.
            if (!run || queue.startedRun(slug, run->startedAt)) {
                return;
            }
            // forRun may give nothing, and then no notification is sent.
            if (const std::optional<RunNotice> notice = RunNotice::forRun(*run)) {
                notifier->notify(notice->title, notice->body);
            }
        });
}

void MainWindow::exportShown()
{
    if (const std::optional<AnalysisRun> shown = m_view->detailView()->exportableAnalysis()) {
        m_exporter->exportAnalysis(*shown);
    }
}

void MainWindow::updateExportAction()
{
    m_export->setEnabled(m_view->detailView()->exportableAnalysis().has_value());
}

void MainWindow::showNotice(const QString& text)
{
    // Only one warning is kept: a new one replaces the old. Deleting a null pointer does nothing.
    delete m_notice;
    auto* notice = new QWidget;
    notice->setObjectName(u"windowNotice"_s);
    auto* layout = new QHBoxLayout(notice);
    layout->setContentsMargins(8, 2, 4, 2);
    auto* icon = new SymbolLabel(notice);
    // The icon is sized from the font's line height, 2 pixels smaller.
    const int size = QFontMetrics(font()).height();
    icon->setSymbol(u"exclamationmark.triangle", size - 2, Theme::color(Theme::Color::Orange, palette()));
    auto* label = new QLabel(text, notice);
    label->setObjectName(u"windowNoticeText"_s);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* dismiss = new QToolButton(notice);
    dismiss->setObjectName(u"windowNoticeDismiss"_s);
    dismiss->setAutoRaise(true);
    dismiss->setIcon(Icons::icon(u"xmark", Theme::Color::Secondary));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    layout->addWidget(dismiss, 0, Qt::AlignTop);
    // The notice goes to the permanent area with stretch 1, so the label can wrap across the bar.
    statusBar()->addPermanentWidget(notice, 1);
    m_notice = notice;
    updateStatusStrip();
    // This is what gives the dismiss button its tooltip and accessible name.
    retranslate();
    connect(dismiss, &QToolButton::clicked, this, &MainWindow::dismissNotice);
}

void MainWindow::dismissNotice()
{
    if (m_notice) {
        // deleteLater is used because this runs from the clicked signal of a button inside the
        // notice.
        m_notice->deleteLater();
        m_notice = nullptr;
    }
    updateStatusStrip();
}

void MainWindow::showExportNotice(const QString& path)
{
    delete m_exportNotice.data();
    auto* notice = new ExportNotice(path);
    m_exportNotice = notice;
    // The export notice sits in the normal area, beside the permanent warning.
    statusBar()->addWidget(notice, 1);
    // When the notice expires, only the pointer is cleared and the bar's visibility checked again.
    connect(notice, &ExportNotice::expired, this, [this] {
        m_exportNotice = nullptr;
        updateStatusStrip();
    });
    updateStatusStrip();
}

ExportNotice* MainWindow::exportNotice() const
{
    return m_exportNotice;
}

void MainWindow::updateStatusStrip()
{
    // The bar stays visible while either notice exists; dismissing the warning leaves it up if an
    // export notice remains.
    statusBar()->setVisible(m_notice || m_exportNotice);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc stops the shown startup's analysis from anywhere in the window, unless what has the
    // focus took the key for itself.
    AppViewModel& state = m_view->viewModel();
    const std::optional<Startup>& shown = state.selectedStartup();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && shown
        && state.isAnalysisRunning(shown->slug)) {
        state.stopAnalysis(shown->slug);
        event->accept();
        return;
    }
    // Every other key, and Esc with nothing running, goes to the base class.
    QMainWindow::keyPressEvent(event);
}

void MainWindow::updateCopyAction()
{
    // A selection changing does not signal here, so focus changes and menu openings recompute
    // this.
    m_copy->setEnabled(copySource(QApplication::focusWidget()) != CopySource::None);
    m_copyReport->setEnabled(m_view->detailView()->canCopyReport());
}

void MainWindow::copyFromFocus()
{
    QWidget* focus = QApplication::focusWidget();
    switch (copySource(focus)) {
    case CopySource::LineEdit:
        // QLineEdit::copy copies only the selected text.
        qobject_cast<QLineEdit*>(focus)->copy();
        break;
    case CopySource::Label:
        // QLabel has no copy of its own, so its selected text goes to the clipboard directly.
        QGuiApplication::clipboard()->setText(qobject_cast<QLabel*>(focus)->selectedText());
        break;
    case CopySource::WebView:
        // The page's own Copy action copies the web selection.
        enclosingWebView(focus)->triggerPageAction(QWebEnginePage::Copy);
        break;
    case CopySource::None:
        break;
    }
}

void MainWindow::updateExportListAction()
{
    const StartupListView* list = m_view->startupList();
    // The action is disabled while the sidebar shows another screen, or while the list shows no
    // rows.
    m_exportList->setEnabled(list && list->shownCount() > 0);
}

void MainWindow::exportList()
{
    if (const StartupListView* list = m_view->startupList()) {
        const QList<Startup> rows = list->shownStartups();
        // An empty list writes no file, even if the action fired before its state was updated.
        if (!rows.isEmpty()) {
            m_listExporter->exportList(rows);
        }
    }
}

SavedWindow MainWindow::savedWindow() const
{
    SavedWindow saved;
    // The geometry comes from Qt; the view adds the splitter and list state.
    saved.geometry = saveGeometry();
    m_view->saveViewState(saved);
    return saved;
}

void MainWindow::restoreSavedWindow(const SavedWindow& saved)
{
    // Checking the screens is skipped when there is no geometry, when restoring it fails, or when
    // the window is maximized or full screen.
    if (!saved.geometry.isEmpty() && restoreGeometry(saved.geometry)
        && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The screen it was on may have gone, or grown smaller, since.
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.append(screen->availableGeometry());
        }
        const QRect frame = frameGeometry();
        const QRect placed = WindowPlacement::onScreen(frame, screens);
        if (placed != frame) {
            // The frame minus the client size is the decoration. For a 1000x720 frame around
            // 1000x690, a placed 900x600 frame resizes the client to 900x570.
            resize(placed.size() - (frame.size() - size()));
            move(placed.topLeft());
        }
    }
    // The view state is restored whatever happened to the geometry.
    m_view->restoreViewState(saved);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The base class accepts by default; closing is emitted only when the close goes ahead.
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        emit closing(this);
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void MainWindow::retranslate()
{
    setWindowTitle(tr("Quarnel 💰"));
    m_fileMenu->setTitle(tr("文件(&F)"));
    m_newWindow->setText(tr("新建窗口(&N)"));
    m_closeWindow->setText(tr("关闭窗口(&C)"));
    m_export->setText(tr("导出分析(&E)…"));
    m_exportList->setText(tr("导出列表(&L)…"));
    m_settings->setText(tr("设置(&S)…"));
    m_quit->setText(tr("退出(&Q)"));
    m_editMenu->setTitle(tr("编辑(&E)"));
    m_copy->setText(tr("复制(&C)"));
    m_copyReport->setText(tr("复制报告(&R)"));
    m_analysisMenu->setTitle(tr("分析(&A)"));
    // The generate text depends on the selection's run, so it is recomputed instead of being set
    // here.
    updateGenerateAction();
    // The dismiss button exists only while a warning is shown.
    if (m_notice) {
        if (auto* dismiss = m_notice->findChild<QToolButton*>(u"windowNoticeDismiss"_s)) {
            dismiss->setToolTip(tr("知道了"));
            dismiss->setAccessibleName(tr("关闭这条提示"));
        }
    }
}
