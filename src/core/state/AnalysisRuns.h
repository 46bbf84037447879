#pragma once

#include "state/AnalysisRun.h"
#include "state/RunRecordings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class AnalysisLibrary;
class AppSettings;
class ChunkStream;
class OllamaManager;
struct ModelCapabilities;
struct StreamError;

// The analysis runs of one window: at most one per startup, streamed from the model server, with
// the model's abilities asked first where the thinking setting needs them. With a library, each
// run is saved there as it happens; when this object goes, its running analyses end as stopped.
class AnalysisRuns final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnalysisRuns)

public:
    // The client is shared by every window; its address is set from the run for each request. The
    // library, when given, must outlive this object.
    AnalysisRuns(OllamaManager& ollama, AnalysisLibrary* library, QObject* parent = nullptr);
    ~AnalysisRuns() override;

    void setSettings(AppSettings* settings);

    QHash<QString, QString> aiInsights() const;
    std::optional<QString> aiInsight(const QString& slug) const;
    std::optional<AnalysisRun> analysisRun(const QString& slug) const;
    bool isAILoading() const { return m_isAILoading; }
    bool isAnalysisRunning(const QString& slug) const;

    // Starts an analysis of the startup, replacing a running one of the same startup.
    void start(const Startup& startup);
    void stop(const QString& slug);

signals:
    void aiInsightsChanged();
    void aiInsightChanged(const QString& slug, const QString& text);
    void isAILoadingChanged(bool isAILoading);
    void analysisRunningChanged(const QString& slug, bool running);
    void analysisRunChanged(const QString& slug);

private:
    void startStream(const QString& slug, quint64 runId, const QString& prompt,
        const std::optional<ModelCapabilities>& model, std::chrono::milliseconds idleTimeout);
    void connectStream(
        const QString& slug, quint64 runId, ChunkStream* stream, std::chrono::milliseconds idleTimeout);
    void appendAnswer(const QString& slug, const QString& chunk);
    void appendReasoning(const QString& slug, const QString& piece);
    void end(const QString& slug, quint64 runId, const std::optional<StreamError>& failure,
        std::chrono::milliseconds idleTimeout);
    void endRecording(const QString& slug);
    void savingReported(const QString& slug, const RunRecordings::Saving& saving);
    void emitRunChanged(const QString& slug, bool answerChanged);
    void updateIsAILoading();

    OllamaManager& m_ollama;
    QPointer<AppSettings> m_settings;
    // None without a library. Declared before the streams: its recorders make their last attempt
    // after the streams are gone.
    std::unique_ptr<RunRecordings> m_recordings;
    QHash<QString, AnalysisRun> m_runs;
    bool m_isAILoading = false;

    // The running analysis of each startup: its number, and its stream once the request is sent
    // (it may wait for the model's abilities first). Destroying a stream aborts its request.
    struct ActiveRun
    {
        quint64 id = 0;
        std::unique_ptr<ChunkStream> stream;
    };
    std::map<QString, ActiveRun> m_active;
    quint64 m_lastRunId = 0;
    // Server and model whose abilities to ask again: a request built on them was refused.
    std::set<std::pair<QString, QString>> m_staleCapabilities;
};
