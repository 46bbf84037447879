#pragma once

#include <QMainWindow>

class MainView;
class QuarnelApp;
class QAction;

// One main window: the window around a MainView, with the menus every window carries.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(QuarnelApp& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainView& mainView() { return *m_view; }

    QAction* newWindowAction() const { return m_newWindow; }
    QAction* closeWindowAction() const { return m_closeWindow; }
    QAction* settingsAction() const { return m_settings; }
    QAction* quitAction() const { return m_quit; }
    QAction* copyAction() const { return m_copy; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus(QuarnelApp& app);
    void updateCopyAction();
    void copyFromFocus();

    MainView* m_view;
    QAction* m_newWindow = nullptr;
    QAction* m_closeWindow = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_copy = nullptr;
};
