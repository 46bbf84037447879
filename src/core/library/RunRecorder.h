#pragma once

#include "library/LibraryError.h"
#include "library/SavedAnalysis.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class AnalysisLibrary;

// Saves one streaming run as it happens: when it starts, then whenever new text has waited one
// save interval (2 s), and when it ends, so a crash or a kill loses at most the last interval. A
// save adds only what came since the last one, and the recorder keeps only that: neither grows
// with the answer. A save that fails keeps everything unsaved here and is tried again each
// interval: saving resumes as soon as the library can write, and nothing given is dropped. A run
// stopped or failed before any text leaves nothing in the library. Between saves the recorder
// tells the library every few seconds that its run is still being written, for other processes
// to see. The library must outlive the recorder.
class RunRecorder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunRecorder)

public:
    static constexpr std::chrono::milliseconds defaultSaveInterval {2000};
    // Well within the library's timeout for a run no one writes any more.
    static constexpr std::chrono::milliseconds defaultBeatInterval {5000};

    explicit RunRecorder(AnalysisLibrary& library, QObject* parent = nullptr);
    // Makes one last attempt for what is not saved yet.
    ~RunRecorder() override;

    void setSaveInterval(std::chrono::milliseconds interval);
    void setBeatInterval(std::chrono::milliseconds interval);

    // Once per recorder; saved at once.
    void start(const RunStart& run);
    // The whole texts so far. A text grows at its end: each call's text begins with the one
    // before (only what is new is kept); a shorter one begins the text again.
    void setAnswer(const QString& answer);
    void setReasoning(const QString& reasoning);
    // Saved at once, with the final texts given before.
    void end(RunOutcome outcome, const QString& failure = QString(), const QJsonObject& statistics = {});

    // The saved analysis, once the library has it.
    std::optional<qint64> analysisId() const { return m_id; }
    // True when everything given so far (the end included) is in the library.
    bool isSaved() const;
    // Why the last attempt failed; nullopt while saving works.
    const std::optional<LibraryError>& failure() const { return m_failure; }

signals:
    // Everything given so far is in the library.
    void saved();
    // A save failed (emitted when saving starts failing, or fails differently); the recorder keeps
    // the run and tries again.
    void saveFailed(const LibraryError& error);
    // A save succeeded after failures.
    void saveResumed();
    // The end is in the library; the recorder has nothing more to do.
    void completed();

private:
    // One of the run's texts as the recorder keeps it: what the library does not have yet.
    struct Part
    {
        QString unsaved; // what came since the last save; all of it when `whole`
        qsizetype length = 0; // of the whole text given
        bool whole = false; // the text began again: the next save writes it whole

        bool pending() const { return whole || !unsaved.isEmpty(); }
        // False when the text did not change.
        bool take(const QString& text);
    };

    void schedule();
    void flush();
    bool saveProgress();
    bool finish();
    void beat();
    void succeeded();
    void failed(const LibraryError& error);
    // The parts that wait for a write of this kind, and once it is done, forgetting them.
    RunText pendingText(TextWrite how) const;
    void forget(TextWrite how);
    bool leavesNothing() const;

    AnalysisLibrary& m_library;
    QTimer m_timer;
    QTimer m_beat;
    RunStart m_run;
    std::optional<qint64> m_id;
    Part m_answer;
    Part m_reasoning;
    bool m_savedSinceBeat = false;
    bool m_started = false;
    bool m_ended = false;
    bool m_completed = false;
    RunEnd m_end;
    std::optional<LibraryError> m_failure;
};
