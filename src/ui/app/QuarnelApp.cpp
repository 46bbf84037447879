#include "app/QuarnelApp.h"

#include "analysis/ModelCatalogue.h"
#include "analysis/ModelServerTurns.h"
#include "analysis/OllamaManager.h"
#include "app/DesktopNotifier.h"
#include "app/MainWindow.h"
#include "common/LanguageFollower.h"
#include "library/AnalysisLibrary.h"
#include "service/TrustMRRService.h"
#include "settings/SettingsView.h"
#include "sidebar/rows/LogoCache.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QtMessageHandler previousMessageHandler = nullptr;
// Set by prepareRendering(); taken back once the application object has read it.
bool glIntegrationTurnedOff = false;

void withoutFailedGlContext(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QuarnelApp::isNewsOfMissingGl(type, message)) {
        return;
    }
    previousMessageHandler(type, context, message);
}

} // namespace

void QuarnelApp::prepare()
{
    prepareRendering();
    // The web engine reports its set-up (some twenty lines) when the first page opens, and the
    // page's console reports every resource its policy refuses: noise on the terminal of a user
    // who starts the app from a shell. QT_LOGGING_RULES still turns either on.
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.info=false\njs=false"_s);
    QCoreApplication::setOrganizationName(u"Quarnel"_s);
    QCoreApplication::setApplicationName(u"Quarnel"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARNEL_VERSION));
    QGuiApplication::setDesktopFileName(u"app.quarnel.Quarnel"_s);
}

bool QuarnelApp::isNewsOfMissingGl(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg
        && (message.startsWith("QXcbIntegration: Cannot create platform OpenGL context"_L1)
            || message == "No suitable graphics backend found"_L1);
}

void QuarnelApp::prepareRendering()
{
#ifdef Q_OS_LINUX
    // On Linux the engine leaves its pages out of the accessibility tree unless told otherwise, and
    // a screen reader would find the analysis empty. Told, it builds the page's tree only while
    // assistive technology is on.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY")) {
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    }
#endif
    // The page is text. Drawn by Chromium's software compositor into a plain widget, it streams as
    // fast as through GL and the process tree holds about 60 MB less once an analysis is shown;
    // with GL the whole window would also be composed through it. Qt's own variables still choose
    // a GL path, which needs the contexts shared.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The web engine still makes a GL context as the application starts, which on X11 loads the GL
    // driver (with a software driver, libLLVM): over 30 MB for a context nothing draws with.
    // Without Qt's GL integration for X11 no context is made, and the engine draws as before.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        glIntegrationTurnedOff = true;
        previousMessageHandler = qInstallMessageHandler(withoutFailedGlContext);
    }
}

QString QuarnelApp::defaultLibraryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QuarnelApp::QuarnelApp(const AppSettings::Environment& environment, QObject* parent)
    : QuarnelApp(environment, defaultLibraryFolder(), parent)
{ }

QuarnelApp::QuarnelApp(
    const AppSettings::Environment& environment, const QString& libraryFolder, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<AppSettings>(environment))
    , m_systemLanguages(environment.preferredLanguages)
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_trustMRR(std::make_unique<TrustMRRService>(*m_network))
    , m_ollama(std::make_unique<OllamaManager>(*m_network))
    , m_modelCatalogue(std::make_unique<ModelCatalogue>(*m_ollama, *m_settings))
    , m_modelServerTurns(std::make_unique<ModelServerTurns>())
    , m_logoCache(std::make_unique<LogoCache>())
    , m_library(std::make_unique<AnalysisLibrary>(libraryFolder))
    , m_notifier(std::make_unique<DesktopNotifier>())
{
    // Installing the other translator has every open window put its texts in the new language at
    // once; windows opened later are built in it.
    m_translator.apply(interfaceLanguage());
    connect(m_settings.get(), &AppSettings::interfaceLanguageChanged, this,
        [this] { m_translator.apply(interfaceLanguage()); });
    // Whoever opens the file first (this app after the first paint, or a window that needs it
    // sooner), what the opening found is told.
    connect(m_library.get(), &AnalysisLibrary::opened, this, [this](const LibraryOpening& opening) {
        tellOnce(opening.notice,
            opening.state == LibraryOpening::State::ReadOnly
                || opening.state == LibraryOpening::State::Unwritable);
    });
    connect(m_library.get(), &AnalysisLibrary::savingResumed, this, [this] {
        if (auto* window = qobject_cast<MainWindow*>(m_savingNoticeWindow.data())) {
            window->dismissNotice();
        }
        m_savingNoticeWindow.clear();
    });
    // The platform has read it by now; a program the app starts (the browser for a link) must not
    // inherit it.
    if (std::exchange(glIntegrationTurnedOff, false)) {
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    QIcon icon(u":/app/quarnel.svg"_s);
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        icon.addFile(u":/app/quarnel-%1.png"_s.arg(size), QSize(size, size));
    }
    QGuiApplication::setWindowIcon(icon);
    // Every way of quitting ends in a Quit event to the application object: the quit action and
    // the last window closing as much as the platform's own.
    QCoreApplication::instance()->installEventFilter(this);
#ifndef QT_NO_SESSIONMANAGER
    // The desktop session ends: every window is remembered before the session manager closes them
    // one by one. If the user stays after all, closing a window is a choice again.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] {
        if (const QList<MainWindow*> open = shownWindows(); !open.isEmpty()) {
            saveSession(open);
            m_sessionSaved = true;
            QTimer::singleShot(0, this, [this] { m_sessionSaved = shownWindows().isEmpty(); });
        }
    });
#endif
}

bool QuarnelApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_firstWindow && event->type() == QEvent::Paint && !m_libraryScheduled) {
        // After this paint reaches the screen.
        m_libraryScheduled = true;
        m_firstWindow->removeEventFilter(this);
        QTimer::singleShot(0, this, &QuarnelApp::openLibrary);
        return false;
    }
    // A quit from the platform (its application menu, the end of the desktop session) finds the
    // windows still open.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !m_sessionSaved) {
        if (const QList<MainWindow*> open = shownWindows(); !open.isEmpty()) {
            saveSession(open);
            m_sessionSaved = true;
        }
    }
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || m_quitReleased
        || (!m_quitHeld && !m_settings->isSavingApiKey())) {
        return QObject::eventFilter(watched, event);
    }
    if (!m_quitHeld) {
        m_quitHeld = true;
        connect(m_settings.get(), &AppSettings::apiKeySaveSettled, this, &QuarnelApp::releaseQuit);
        QTimer::singleShot(keySaveWaitLimit, this, &QuarnelApp::releaseQuit);
    }
    return true;
}

void QuarnelApp::releaseQuit()
{
    if (m_quitReleased) {
        return;
    }
    m_quitReleased = true;
    QCoreApplication::quit();
}

void QuarnelApp::openLibrary()
{
    if (m_library->isOpen()) {
        return;
    }
    const LibraryResult<LibraryOpening> opened = m_library->open();
    if (!opened.ok()) {
        tellOnce(tr("资料库无法打开：%1 分析照常显示，但不会被保存。").arg(opened.error().message), true);
        return;
    }
    // The first list of the library reads every saved record: done now, while nothing waits on it.
    QTimer::singleShot(0, this, [this] { m_library->entries(); });
}

void QuarnelApp::tellOnce(const QString& notice, bool aboutSaving)
{
    if (notice.isEmpty() || m_noticeTold) {
        return;
    }
    const QList<MainWindow*> windows = mainWindows();
    if (windows.isEmpty()) {
        return;
    }
    m_noticeTold = true;
    windows.first()->showNotice(notice);
    if (aboutSaving) {
        m_savingNoticeWindow = windows.first();
    }
}

InterfaceLanguage::Language QuarnelApp::interfaceLanguage() const
{
    return InterfaceLanguage::choose(m_settings->interfaceLanguage(), m_systemLanguages);
}

QuarnelApp::~QuarnelApp()
{
    // The members go one by one below, and tearing some down sends events: none may reach a filter
    // whose state is half gone.
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_firstWindow) {
        m_firstWindow->removeEventFilter(this);
    }
    // Windows and their state objects go before the library, the clients and the settings they
    // refer to: a closing window saves what it has not saved yet.
    for (const QPointer<QObject>& window : std::as_const(m_windows)) {
        delete window.data();
    }
    delete m_settingsWindow.data();
}

MainWindow* QuarnelApp::openMainWindow(const std::optional<SavedWindow>& saved)
{
    auto* window = new MainWindow(*this);
    if (saved) {
        window->restoreSavedWindow(*saved);
    }
    // A quit that left windows open is over: their closing counts again.
    m_sessionSaved = false;
    connect(window, &MainWindow::closing, this, &QuarnelApp::windowClosing);
    if (!m_libraryScheduled && !m_firstWindow) {
        m_firstWindow = window;
        window->installEventFilter(this);
    }
    m_windows.removeIf([](const QPointer<QObject>& w) { return w.isNull(); });
    m_windows.append(window);
    // The settings window has no menus of its own: it does not outlive the last main window.
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        // A window's pointer is still set while it announces its end.
        const bool othersLeft = std::ranges::any_of(
            m_windows, [gone](const QPointer<QObject>& other) { return other && other.data() != gone; });
        if (!othersLeft && m_settingsWindow) {
            m_settingsWindow->close();
        }
    });
    window->show();
    return window;
}

QList<MainWindow*> QuarnelApp::mainWindows() const
{
    QList<MainWindow*> open;
    for (const QPointer<QObject>& window : m_windows) {
        if (auto* main = qobject_cast<MainWindow*>(window.data())) {
            open.append(main);
        }
    }
    return open;
}

QList<MainWindow*> QuarnelApp::shownWindows() const
{
    QList<MainWindow*> shown = mainWindows();
    shown.removeIf([](const MainWindow* window) { return !window->isVisible(); });
    return shown;
}

QList<MainWindow*> QuarnelApp::restoreSession()
{
    QList<MainWindow*> opened;
    for (const SavedWindow& saved : m_settings->savedWindows()) {
        opened.append(openMainWindow(saved));
    }
    if (opened.isEmpty()) {
        opened.append(openMainWindow());
    }
    return opened;
}

void QuarnelApp::saveSession(const QList<MainWindow*>& windows)
{
    QList<SavedWindow> session;
    for (const MainWindow* window : windows) {
        session.append(window->savedWindow());
    }
    m_settings->setSavedWindows(session);
}

void QuarnelApp::windowClosing(MainWindow* window)
{
    if (m_sessionSaved) {
        return;
    }
    QList<MainWindow*> staying = shownWindows();
    staying.removeAll(window);
    saveSession(staying.isEmpty() ? QList<MainWindow*> {window} : staying);
}

void QuarnelApp::quit()
{
    if (const QList<MainWindow*> open = shownWindows(); !open.isEmpty()) {
        saveSession(open);
        m_sessionSaved = true;
    }
    QApplication::closeAllWindows();
}

QWidget* QuarnelApp::showSettingsWindow()
{
    if (!m_settingsWindow) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView(*m_settings, *m_modelCatalogue));
        window->setFixedSize(500, 580);
        // It has no menus of its own; the usual keys still close it.
        for (const QKeySequence& keys : {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)}) {
            auto* close = new QShortcut(keys, window);
            connect(close, &QShortcut::activated, window, &QWidget::close);
        }
        m_settingsWindow = window;
        LanguageFollower::follow(*window, [window] { window->setWindowTitle(tr("设置")); });
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
    return m_settingsWindow;
}
