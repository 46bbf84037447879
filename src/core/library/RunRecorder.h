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
// save that fails keeps everything here and is tried again each interval: saving resumes as soon
// as the library can write, and nothing given is dropped. A run stopped or failed before any text
// leaves nothing in the library. The library must outlive the recorder.
class RunRecorder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunRecorder)

public:
    static constexpr std::chrono::milliseconds defaultSaveInterval {2000};

    explicit RunRecorder(AnalysisLibrary& library, QObject* parent = nullptr);
    // Makes one last attempt for what is not saved yet.
    ~RunRecorder() override;

    void setSaveInterval(std::chrono::milliseconds interval);

    // Once per recorder; saved at once.
    void start(const RunStart& run);
    // The whole texts so far.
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
    void schedule();
    void flush();
    bool finish();
    void succeeded();
    void failed(const LibraryError& error);
    RunText pendingText() const;
    bool leavesNothing() const;

    AnalysisLibrary& m_library;
    QTimer m_timer;
    RunStart m_run;
    std::optional<qint64> m_id;
    QString m_answer;
    QString m_reasoning;
    bool m_answerPending = false;
    bool m_reasoningPending = false;
    bool m_started = false;
    bool m_ended = false;
    bool m_completed = false;
    RunEnd m_end;
    std::optional<LibraryError> m_failure;
};
