#pragma once

#include "service/Startup.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDate;
class QWidget;

// Writes the list a window shows to a CSV file the user picks. The file dialog sits behind a
// seam, so tests answer it in advance. A failed write is told in a message that does not block
// the window, and loses nothing: a file already at that path is replaced only by a whole list.
class ListExporter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListExporter)

public:
    // Given the window and a suggested path: the path chosen, or an empty text for none.
    using PathChooser = std::function<QString(QWidget& window, const QString& suggestedPath)>;

    explicit ListExporter(QWidget& window, QObject* parent = nullptr);
    ~ListExporter() override;

    void setPathChooser(PathChooser chooser);

    static QString suggestedFileName(const QDate& day);

    // Asks where to, then writes; true once a file is written.
    bool exportList(const QList<Startup>& startups);

signals:
    void exported(const QString& path);
    void exportFailed(const QString& path, const QString& reason);

private:
    void tellFailure(const QString& path, const QString& reason);

    QWidget& m_window;
    PathChooser m_chooser;
    QString m_folder; // where the last file went, for the next suggestion
};
