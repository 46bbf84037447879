#pragma once

#include "state/AnalysisRun.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

class AIInsightCard;
class AppViewModel;
class AutoScroll;
class NoteEditor;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StarButton;
class StopBar;
class StartupFiguresView;
struct Startup;

// The right-hand pane: a hint while nothing is selected, otherwise the selected startup's name,
// website link and description above its analysis card, in a scroll area that keeps the end of the
// shown startup's streaming analysis in view until the user scrolls up, and follows again once the
// user is back at the end (AutoScroll); the window's other analyses never move it. While the card's
// own analysis runs and its stop button is out of view, a bar along the bottom keeps one in reach
// (StopBar). With the window's library, a star beside the name puts the startup on the watchlist,
// and its note follows the card.
class DetailView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailView)

public:
    explicit DetailView(AppViewModel& viewModel, QWidget* parent = nullptr);
    ~DetailView() override;

    AutoScroll& autoScroll() { return *m_autoScroll; }
    const AutoScroll& autoScroll() const { return *m_autoScroll; }

    // The analysis the card shows, when it can be exported.
    std::optional<AnalysisRun> exportableAnalysis() const;
    // The card's "复制报告", for the window's menu.
    bool canCopyReport() const;
    void copyReport();

signals:
    // The card's export button was pressed.
    void exportRequested();
    void exportableAnalysisChanged();
    // The card asked for the settings.
    void settingsRequested();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void showDescription(const Startup& startup);
    QWidget* buildContent();
    static void placeInTabOrderAfter(QWidget* before, QWidget* moved);
    AIInsightCard* createCard(const Startup& startup);
    void showSelection();
    void showStartup(const Startup& startup);
    void followShownRun();
    void updateStopBar();
    void updateColours();
    void toggleStar(bool starred);

    AppViewModel& m_viewModel;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_startupPage = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_link = nullptr;
    StarButton* m_star = nullptr;
    QLabel* m_description = nullptr;
    StartupFiguresView* m_figures = nullptr;
    AIInsightCard* m_card = nullptr;
    QWidget* m_anchor = nullptr;
    NoteEditor* m_note = nullptr;
    StopBar* m_stopBar = nullptr;
    QTimer m_stopBarUpdate; // once the layouts have settled

    AutoScroll* m_autoScroll = nullptr;

    std::optional<QUrl> m_website;
    std::optional<QString> m_shownSlug; // the slug on screen, absent while the hint shows
};
