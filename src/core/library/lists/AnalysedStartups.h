#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class AnalysisLibrary;

// Which startups have a saved analysis in the library, cheap enough to ask for every painted row:
// read from the file on the first question, read again after the library added or removed one.
class AnalysedStartups final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnalysedStartups)

public:
    // The library must outlive this object.
    explicit AnalysedStartups(AnalysisLibrary& library, QObject* parent = nullptr);
    ~AnalysedStartups() override;

    // False when the library cannot be read.
    bool contains(const QString& slug);

signals:
    // What contains() answers may have changed.
    void changed();

private:
    void forget();

    AnalysisLibrary& m_library;
    std::optional<QSet<QString>> m_slugs;
};
