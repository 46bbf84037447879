#pragma once

#include "library/LibraryError.h"
#include "library/SavedAnalysis.h"

#include <QString>

class LibraryFile;

// The texts of the saved analyses, the answer and the reasoning: each a body, followed while its
// run streams by the pieces appended since. Writes run within the caller's transaction on the
// file's open connection; a file of the first version has bodies only.
class LibraryTexts final
{
    Q_DISABLE_COPY_MOVE(LibraryTexts)

public:
    struct Texts
    {
        QString answer;
        QString reasoning;
    };

    // The file must outlive this object.
    explicit LibraryTexts(LibraryFile& file);

    // Writes the parts given; false when a statement failed.
    bool write(qint64 id, const RunText& text, TextWrite how);
    // Folds the pieces into the bodies: a finished analysis reads as one row, also for an older
    // version of the app. Costs as much as the texts weigh, so it is done once, at a run's end.
    bool join(qint64 id);
    // Both texts whole, as one read of the file: a piece added meanwhile is there or not, whole.
    LibraryResult<Texts> read(qint64 id);

private:
    bool writePart(qint64 id, int part, const QString& text, TextWrite how);

    LibraryFile& m_file;
};
