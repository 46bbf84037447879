#include "app/QuarnelApp.h"

#include "analysis/OllamaManager.h"
#include "app/MainWindow.h"
#include "service/TrustMRRService.h"
#include "settings/SettingsView.h"
#include "sidebar/LogoCache.h"

#include <QApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QtMessageHandler previousMessageHandler = nullptr;
// Set by prepareRendering(); taken back once the application object has read it.
bool glIntegrationTurnedOff = false;

// The one warning of the context the engine fails to make without GL is no news to the user.
void withoutFailedGlContext(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && message.startsWith("QXcbIntegration: Cannot create platform OpenGL context"_L1)) {
        return;
    }
    previousMessageHandler(type, context, message);
}

} // namespace

void QuarnelApp::prepare()
{
    prepareRendering();
    QCoreApplication::setOrganizationName(u"Quarnel"_s);
    QCoreApplication::setApplicationName(u"Quarnel"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARNEL_VERSION));
    QGuiApplication::setDesktopFileName(u"app.quarnel.Quarnel"_s);
}

void QuarnelApp::prepareRendering()
{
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

QuarnelApp::QuarnelApp(const AppSettings::Environment& environment, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<AppSettings>(environment))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_trustMRR(std::make_unique<TrustMRRService>(*m_network))
    , m_ollama(std::make_unique<OllamaManager>(*m_network))
    , m_logoCache(std::make_unique<LogoCache>())
{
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
}

QuarnelApp::~QuarnelApp()
{
    // Windows and their state objects go before the clients and the settings they refer to.
    for (const QPointer<MainWindow>& window : std::as_const(m_windows)) {
        delete window.data();
    }
    delete m_settingsWindow.data();
}

MainWindow* QuarnelApp::openMainWindow()
{
    auto* window = new MainWindow(*this);
    m_windows.removeIf([](const QPointer<MainWindow>& w) { return w.isNull(); });
    m_windows.append(window);
    window->show();
    return window;
}

QList<MainWindow*> QuarnelApp::mainWindows() const
{
    QList<MainWindow*> open;
    for (const QPointer<MainWindow>& window : m_windows) {
        if (window) {
            open.append(window);
        }
    }
    return open;
}

QWidget* QuarnelApp::showSettingsWindow()
{
    if (!m_settingsWindow) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(tr("设置"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView(*m_settings, *m_ollama));
        window->setFixedSize(500, 580);
        // It has no menus of its own; the usual key still closes it.
        auto* close = new QShortcut(QKeySequence::Close, window);
        connect(close, &QShortcut::activated, window, &QWidget::close);
        m_settingsWindow = window;
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
    return m_settingsWindow;
}
