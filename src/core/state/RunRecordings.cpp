#include "state/RunRecordings.h"

#include "library/RunRecorder.h"
#include "state/AnalysisRun.h"
#include "state/SavedRun.h"

RunRecordings::RunRecordings(AnalysisLibrary& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{ }

// The recorders are children: each makes its last attempt as it goes.
RunRecordings::~RunRecordings() = default;

RunRecordings::Saving RunRecordings::begin(const QString& slug, const AnalysisRun& run)
{
    auto* recorder = new RunRecorder(m_library, this);
    m_recorders[slug] = recorder;
    connect(recorder, &RunRecorder::completed, recorder, &QObject::deleteLater);
    recorder->start(SavedRun::start(run));
    const auto report = [this, slug, recorder] {
        if (recorderOf(slug) == recorder) {
            emit savingReported(slug, savingOf(*recorder));
        }
    };
    connect(recorder, &RunRecorder::saved, this, report);
    connect(recorder, &RunRecorder::saveFailed, this, report);
    connect(recorder, &RunRecorder::saveResumed, this, report);
    return savingOf(*recorder);
}

void RunRecordings::setAnswer(const QString& slug, const QString& answer)
{
    if (RunRecorder* recorder = recorderOf(slug)) {
        recorder->setAnswer(answer);
    }
}

void RunRecordings::setReasoning(const QString& slug, const QString& reasoning)
{
    if (RunRecorder* recorder = recorderOf(slug)) {
        recorder->setReasoning(reasoning);
    }
}

void RunRecordings::end(const QString& slug, const AnalysisRun& run)
{
    if (RunRecorder* recorder = recorderOf(slug)) {
        recorder->end(SavedRun::outcome(run.ending.value_or(AnalysisRun::Ending::Stopped)),
            SavedRun::failure(run), SavedRun::statistics(run));
    }
}

RunRecorder* RunRecordings::recorderOf(const QString& slug) const
{
    const auto it = m_recorders.find(slug);
    return it == m_recorders.end() ? nullptr : it->second.data();
}

RunRecordings::Saving RunRecordings::savingOf(const RunRecorder& recorder)
{
    return Saving {recorder.analysisId(), recorder.failure() ? recorder.failure()->message : QString()};
}
