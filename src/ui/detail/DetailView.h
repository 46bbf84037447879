#pragma once

#include "state/AnalysisRun.h"

#include <QWidget>

#include <optional>

class AIInsightCard;
class AppViewModel;
class AutoScroll;
class NoteEditor;
class PaneFoot;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RecordHeader;
class StartupFiguresView;
struct Startup;

// The right-hand pane: a hint while nothing is selected, otherwise the selected startup's name,
// website link and description above its analysis card, in a scroll area that keeps the end of the
// shown startup's streaming analysis in view until the user scrolls up, and follows again once the
// user is back at the end (AutoScroll); the window's other analyses never move it. Once the card's
// controls are out of view, a bar along the bottom keeps them in reach (PaneFoot). With the
// window's library, a star beside the name puts the startup on the watchlist, and its note follows
// the card.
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
    // The window shows the form for the key where the list would be: the hint says what the key
    // brings here.
    void setKeyFormShown(bool shown);

signals:
    // The card's export button was pressed.
    void exportRequested();
    void exportableAnalysisChanged();
    // The card asked for the settings.
    void settingsRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QWidget* buildContent();
    static void placeInTabOrderAfter(QWidget* before, QWidget* moved);
    AIInsightCard* createCard(const Startup& startup);
    void showSelection();
    void showStartup(const Startup& startup);
    void followShownRun();
    void updateColours();

    AppViewModel& m_viewModel;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_startupPage = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    RecordHeader* m_record = nullptr;
    StartupFiguresView* m_figures = nullptr;
    AIInsightCard* m_card = nullptr;
    QWidget* m_anchor = nullptr;
    NoteEditor* m_note = nullptr;
    PaneFoot* m_foot = nullptr;

    AutoScroll* m_autoScroll = nullptr;

    bool m_keyFormShown = false;
    std::optional<QString> m_shownSlug; // the slug on screen, absent while the hint shows
};
