#pragma once

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

class AIInsightCard;
class AppViewModel;
class AutoScroll;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StopBar;
class StartupFiguresView;
struct Startup;

// The right-hand pane: a hint while nothing is selected, otherwise the selected startup's name,
// website link and description above its analysis card, in a scroll area that keeps the end of a
// streaming analysis in view until the user scrolls up, and follows again once the user is back
// at the end (AutoScroll). While the card's own analysis runs and its stop button is out of view,
// a bar along the bottom keeps one in reach (StopBar).
class DetailView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailView)

public:
    explicit DetailView(AppViewModel& viewModel, QWidget* parent = nullptr);
    ~DetailView() override;

    AutoScroll& autoScroll() { return *m_autoScroll; }
    const AutoScroll& autoScroll() const { return *m_autoScroll; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent();
    AIInsightCard* createCard(const Startup& startup);
    void showSelection();
    void showStartup(const Startup& startup);
    void updateStopBar();
    void updateColours();

    AppViewModel& m_viewModel;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_startupPage = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_link = nullptr;
    QLabel* m_description = nullptr;
    StartupFiguresView* m_figures = nullptr;
    QFrame* m_divider = nullptr;
    AIInsightCard* m_card = nullptr;
    QWidget* m_anchor = nullptr;
    StopBar* m_stopBar = nullptr;
    QTimer m_stopBarUpdate; // once the layouts have settled

    AutoScroll* m_autoScroll = nullptr;

    std::optional<QUrl> m_website;
    std::optional<QString> m_shownSlug; // the slug on screen, absent while the hint shows
};
