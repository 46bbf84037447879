#pragma once

#include "detail/card/InsightCardState.h"
#include "state/AnalysisRun.h"
#include "state/StartupVersions.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class AppViewModel;

// What the analysis card shows of one startup, without its widgets. It stands on a version of the
// startup's analysis (StartupVersions: the window's run, or a saved one), feeds it with the
// reader's choice about the reasoning to the card's state table (InsightCardState), tells the end
// of the window's run once, and says what can be exported. Only the startup's own run moves it:
// the window's other analyses change nothing here. A run that failed before any text stays shown
// to the controller that watched it, above the saved versions, until the next run.
class InsightCardController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InsightCardController)

public:
    // What the card shows now. Its runs come without their answer and reasoning (see answer() and
    // reasoning()): the window's run grows them with every piece, and a copy held here would make
    // each piece copy them whole.
    struct View
    {
        InsightCardState::Shown show;
        std::optional<AnalysisRun> run; // the analysis shown
        // Changes whenever the texts shown are not the ones before grown at their end: another
        // version, another run, or a version read again.
        quint64 textSource = 0;
        InsightCardState::Origin origin = InsightCardState::Origin::Window;
        bool isOwnRunning = false; // the analysis shown is the window's run, and it streams
        qsizetype versionIndex = -1; // where the card stands, counted from the newest version
        qsizetype versionCount = 0;
        std::optional<AnalysisRun> windowRun; // the window's run of the startup, shown or not
        bool isWindowRunning = false; // the window's run of the startup streams
    };

    InsightCardController(const QString& slug, AppViewModel& viewModel, QObject* parent = nullptr);
    ~InsightCardController() override;

    const View& view() const { return m_view; }
    // The answer of the analysis shown, as the card shows it, and its reasoning.
    QString answer() const;
    QString reasoning() const;
    StartupVersions& versions() { return m_versions; }

    // The reader opened (true) or closed the reasoning: it stays so until the next run.
    void setReasoningChoice(bool open);

    // The analysis shown, when it can be exported: it has an answer and is no longer written.
    const std::optional<AnalysisRun>& exportableAnalysis() const { return m_exportable; }

signals:
    void changed();
    // Only the texts of the window's run grew at their end: the rest of the view is as it was.
    // What a streamed answer does with nearly every piece.
    void textsGrew();
    // The window's run, shown, ended.
    void ended(const AnalysisRun& run);
    // Whether an analysis can be exported, or which one, changed.
    void exportableAnalysisChanged();

private:
    void update();
    // The analysis shown with its texts: the window's run as it is now, or the saved version.
    std::optional<AnalysisRun> shownRun() const;

    const QString m_slug;
    AppViewModel& m_viewModel;
    StartupVersions m_versions;
    View m_view;
    std::optional<AnalysisRun> m_saved; // the saved version shown, texts and all
    // What the texts shown came from at the last update: a saved version (read anew each time), or
    // the window's run with its start and the lengths of its texts.
    struct TextOrigin
    {
        bool live = false;
        QDateTime startedAt;
        qsizetype answerLength = 0;
        qsizetype reasoningLength = 0;
    };
    TextOrigin m_textOrigin;
    quint64 m_textSource = 0;
    bool m_updated = false; // m_view holds an update's view
    std::optional<bool> m_reasoningChoice;
    bool m_wasOwnRunning = false; // at the last update: an end is told once
    bool m_sawWindowRun = false; // the window's run of the startup streamed while this controller was there
    std::optional<AnalysisRun> m_exportable;
};
