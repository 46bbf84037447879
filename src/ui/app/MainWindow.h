#pragma once

#include "settings/SavedWindow.h"

#include <QMainWindow>
#include <QPointer>

class AnalysisExporter;
class ExportNotice;
class ListExporter;
class MainView;
class QuarnelApp;
class QAction;
class QLabel;
class QMenu;

// One main window: the window around a MainView, with the menus every window carries.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // The size a window opens at where the screen has room, and the least it can be made: small
    // enough for an 800 × 600 screen, the sidebar narrowed.
    static constexpr QSize preferredSize {1180, 760};
    static constexpr QSize smallestSize {760, 520};

    explicit MainWindow(QuarnelApp& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainView& mainView() { return *m_view; }
    AnalysisExporter& exporter() { return *m_exporter; }

    // A message for the user that stays until dismissed, along the window's foot.
    void showNotice(const QString& text);
    QWidget* notice() const { return m_notice; }
    // Takes the message away, as its own button does.
    void dismissNotice();
    // Which file an export wrote, with a way to show it; it goes by itself.
    void showExportNotice(const QString& path);
    ExportNotice* exportNotice() const;

    QAction* newWindowAction() const { return m_newWindow; }
    QAction* closeWindowAction() const { return m_closeWindow; }
    QAction* settingsAction() const { return m_settings; }
    QAction* quitAction() const { return m_quit; }
    QAction* copyAction() const { return m_copy; }
    QAction* copyReportAction() const { return m_copyReport; }
    // Ctrl+Return: analyses the selected startup, or analyses it again.
    QAction* generateAction() const { return m_generate; }
    QAction* exportAction() const { return m_export; }
    QAction* exportListAction() const { return m_exportList; }
    ListExporter& listExporter() { return *m_listExporter; }

    // Where the window is and what it shows, to open it again so in a later run.
    SavedWindow savedWindow() const;
    // Before the window shows: its place (kept on a screen that is there now) and its content.
    void restoreSavedWindow(const SavedWindow& saved);

signals:
    // The window accepted to close; it is still on screen.
    void closing(MainWindow* window);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus(QuarnelApp& app);
    void retranslate();
    void updateExportListAction();
    void exportList();
    void updateCopyAction();
    void copyFromFocus();
    void updateGenerateAction();
    void generateForSelection();
    // Tells the desktop when the queue's round, or a long analysis, ends in the background.
    void watchForNotices(QuarnelApp& app);
    void exportShown();
    void updateExportAction();
    // The strip along the window's foot shows only while it holds a notice.
    void updateStatusStrip();

    MainView* m_view;
    AnalysisExporter* m_exporter;
    QWidget* m_notice = nullptr;
    QPointer<ExportNotice> m_exportNotice;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_analysisMenu = nullptr;
    QAction* m_newWindow = nullptr;
    QAction* m_closeWindow = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_copyReport = nullptr;
    QAction* m_generate = nullptr;
    QAction* m_export = nullptr;
    QAction* m_exportList = nullptr;
    ListExporter* m_listExporter;
};
