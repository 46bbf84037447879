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
    // The path chosen, or an empty text for none.
    using Answer = std::function<void(const QString& path)>;
    // Asks the user; calls `answer` once. The default shows a file dialog on the window without
    // holding up the event loop.
    using PathChooser
        = std::function<void(QWidget& window, const QString& suggestedPath, const Answer& answer)>;

    explicit ListExporter(QWidget& window, QObject* parent = nullptr);
    ~ListExporter() override;

    void setPathChooser(PathChooser chooser);

    static QString suggestedFileName(const QDate& day);

    // Asks where to, then writes these rows there; exported() or exportFailed() tell the outcome,
    // nothing does when the user cancels. Ignored while the previous one still asks.
    void exportList(const QList<Startup>& startups);

signals:
    void exported(const QString& path);
    void exportFailed(const QString& path, const QString& reason);

private:
    void write(QString path, const QList<Startup>& startups);
    void tellFailure(const QString& path, const QString& reason);
    static void showDialog(QWidget& window, const QString& suggestedPath, const Answer& answer);

    QWidget& m_window;
    PathChooser m_chooser;
    QString m_folder; // where the last file went, for the next suggestion
    bool m_asking = false;
};
