#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>

class AnalysisLibrary;
class RunRecorder;
struct AnalysisRun;

// Saves each startup's latest analysis run in the library as it happens, a RunRecorder per run:
// begun with the run, fed its texts, told its end. An ended run's recorder stays until all of it
// is saved (it tries again while the library cannot write) and deletes itself then; one whose run
// was replaced saves on, but no longer speaks for the startup.
class RunRecordings final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunRecordings)

public:
    // Where a run is kept: its analysis once the library has it, and while saving fails, the words
    // that say so.
    struct Saving
    {
        std::optional<qint64> savedId;
        QString failure;
    };

    // The library must outlive this object.
    explicit RunRecordings(AnalysisLibrary& library, QObject* parent = nullptr);
    ~RunRecordings() override;

    // Starts recording the startup's new run, saved at once; what that first save came to is
    // returned rather than signalled, for the caller to announce with the run's start.
    Saving begin(const QString& slug, const AnalysisRun& run);
    // The whole texts of the startup's run so far, each growing at its end: only what is new since
    // the last call is kept and saved.
    void setAnswer(const QString& slug, const QString& answer);
    void setReasoning(const QString& slug, const QString& reasoning);
    // The run ended (a run still without an ending is saved as stopped).
    void end(const QString& slug, const AnalysisRun& run);

signals:
    // Where the startup's latest run is kept has changed (or may have: a save was reported).
    void savingReported(const QString& slug, const RunRecordings::Saving& saving);

private:
    RunRecorder* recorderOf(const QString& slug) const;
    static Saving savingOf(const RunRecorder& recorder);

    AnalysisLibrary& m_library;
    std::map<QString, QPointer<RunRecorder>> m_recorders;
};
