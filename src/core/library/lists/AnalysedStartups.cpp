#include "library/lists/AnalysedStartups.h"

#include "library/AnalysisLibrary.h"

AnalysedStartups::AnalysedStartups(AnalysisLibrary& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
    connect(&m_library, &AnalysisLibrary::analysisAdded, this, &AnalysedStartups::forget);
    connect(&m_library, &AnalysisLibrary::analysisRemoved, this, &AnalysedStartups::forget);
    connect(&m_library, &AnalysisLibrary::opened, this, &AnalysedStartups::forget);
}

AnalysedStartups::~AnalysedStartups() = default;

bool AnalysedStartups::contains(const QString& slug)
{
    if (!m_slugs) {
        const LibraryResult<QList<LibraryEntry>> entries = m_library.entries(LibraryFilter {});
        if (!entries.ok()) {
            return false;
        }
        m_slugs.emplace();
        for (const LibraryEntry& entry : entries.value()) {
            if (entry.versionCount > 0) {
                m_slugs->insert(entry.record.slug);
            }
        }
    }
    return m_slugs->contains(slug);
}

void AnalysedStartups::forget()
{
    m_slugs.reset();
    emit changed();
}
