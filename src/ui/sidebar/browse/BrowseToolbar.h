#pragma once

#include <QToolBar>

class AppViewModel;
class QAction;

// The browse list's toolbar with "扫描" (a Tab stop), and the sidebar's keys: F5 scans from
// anywhere in the window while `sidebar` shows; Esc gives a running scan up wherever the focus is
// in `sidebar`; Ctrl+F and Ctrl+L reach the list's filter and the slug lookup from anywhere in
// the window.
class BrowseToolbar final : public QToolBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowseToolbar)

public:
    BrowseToolbar(AppViewModel& viewModel, QWidget& sidebar, QWidget* parent = nullptr);
    ~BrowseToolbar() override;

    QAction* scanAction() const { return m_scanAction; }

signals:
    void scanRequested();
    void listFilterRequested();
    void slugFieldRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QAction* m_scanAction;
    QAction* m_cancelAction = nullptr;
    QAction* m_findAction = nullptr;
    QAction* m_slugAction = nullptr;
};
