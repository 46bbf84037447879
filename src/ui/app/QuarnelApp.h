#pragma once

#include "app/InterfaceTranslator.h"
#include "settings/AppSettings.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class AnalysisLibrary;
class DesktopNotifier;
class LogoCache;
class MainWindow;
class ModelCatalogue;
class ModelServerTurns;
class OllamaManager;
class TrustMRRService;

// The application: owns, for the whole run, the one settings object, the network manager and the
// two clients every window shares, the turns on the model servers their queues take, the one
// analysis library, and it opens the main windows and the
// one settings window. Windows hold references; on teardown every window goes before the library,
// the clients and the settings. The library's file is opened once the first window has painted
// (its checks stay off the start), and what the opening found (a file moved aside, a newer one
// only read) is told once, in the first window.
// Quitting waits, keySaveWaitLimit at most, for a key still on its way to the credential store: the
// old key may already be gone from it, and the new one would be lost with the process.
class QuarnelApp final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuarnelApp)

public:
    // What must be set before the QApplication object exists: prepareRendering(), the names the
    // preferences and the desktop use, and which of the web engine's messages reach the terminal.
    static void prepare();

    // How web views draw; before the QApplication object exists. Tests and benchmarks call it too,
    // so they draw the way the application does.
    static void prepareRendering();
    // Whether a message is left off the terminal while the app draws without GL on purpose: the
    // context the engine fails to make and the graphics it then finds none of are no news.
    static bool isNewsOfMissingGl(QtMsgType type, const QString& message);

    static constexpr std::chrono::milliseconds keySaveWaitLimit {3000};

    explicit QuarnelApp(const AppSettings::Environment& environment = AppSettings::Environment::system(),
        QObject* parent = nullptr);
    // With the library in `libraryFolder` rather than the user's data folder.
    QuarnelApp(
        const AppSettings::Environment& environment, const QString& libraryFolder, QObject* parent = nullptr);

    // Where the library lives unless told otherwise: the application's data folder.
    static QString defaultLibraryFolder();
    ~QuarnelApp() override;

    AppSettings& settings() { return *m_settings; }
    TrustMRRService& trustMRR() { return *m_trustMRR; }
    OllamaManager& ollama() { return *m_ollama; }
    LogoCache& logoCache() { return *m_logoCache; }
    AnalysisLibrary& library() { return *m_library; }
    // Whose queue may send a request to a model server now, across the windows.
    ModelServerTurns& modelServerTurns() { return *m_modelServerTurns; }
    // Notices on the desktop, for the windows in the background.
    DesktopNotifier& notifier() { return *m_notifier; }

    // A new main window with a state object of its own, shown; as it was saved, if given.
    MainWindow* openMainWindow(const std::optional<SavedWindow>& saved = std::nullopt);
    QList<MainWindow*> mainWindows() const;
    // At start: the windows open when the last run ended, as they were, or one new window.
    QList<MainWindow*> restoreSession();
    // Remembers every open window, then closes them all (the application ends with the last).
    void quit();

    // Shows the settings window, or raises it when it is open already.
    QWidget* showSettingsWindow();
    QWidget* settingsWindow() const { return m_settingsWindow; }

    // The language the interface speaks now, in every window.
    InterfaceLanguage::Language interfaceLanguage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lets the held quit go on; from the settled save or the time limit, whichever comes first.
    void releaseQuit();
    // The windows on screen, in the order they were opened.
    QList<MainWindow*> shownWindows() const;
    void saveSession(const QList<MainWindow*>& windows);
    // A window closes on its own: the session is the windows that stay, or this one when it is
    // the last.
    void windowClosing(MainWindow* window);
    void openLibrary();
    // `aboutSaving`: the notice says the library cannot save; it goes once saving works again.
    void tellOnce(const QString& notice, bool aboutSaving);

    // Destroyed in reverse order: the clients before the network manager, all before the settings.
    std::unique_ptr<AppSettings> m_settings;
    // Set before the first window and kept after the last: a window's texts are asked for up to its
    // end.
    QStringList m_systemLanguages;
    InterfaceTranslator m_translator;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TrustMRRService> m_trustMRR;
    std::unique_ptr<OllamaManager> m_ollama;
    // What the model server offers, for the settings window; it asks through the model client, so it
    // goes before it.
    std::unique_ptr<ModelCatalogue> m_modelCatalogue;
    std::unique_ptr<ModelServerTurns> m_modelServerTurns;
    std::unique_ptr<LogoCache> m_logoCache;
    std::unique_ptr<AnalysisLibrary> m_library;
    std::unique_ptr<DesktopNotifier> m_notifier;
    // Kept as plain objects: a window announces its end when it is no longer a MainWindow, and a
    // pointer to one would then have to be cast to a type the object has stopped being.
    QList<QPointer<QObject>> m_windows;
    QPointer<QWidget> m_settingsWindow;
    bool m_quitHeld = false;
    bool m_quitReleased = false;
    // Every window was remembered on the way out: the windows closing now are not a choice.
    bool m_sessionSaved = false;
    QPointer<QWidget> m_firstWindow; // watched for its first paint
    bool m_libraryScheduled = false;
    bool m_noticeTold = false;
    QPointer<QObject> m_savingNoticeWindow; // the window told that the library cannot save
};
