#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QSettings;

// What a main window remembers between runs: where it was, how wide its sidebar was, the revenue
// range, the list's order and the startup that was selected. Absent parts leave the window as a
// new one starts.
struct SavedWindow
{
    QByteArray geometry; // QWidget::saveGeometry()
    QByteArray splitterState; // QSplitter::saveState()
    std::optional<QString> minimumRevenue; // as typed
    std::optional<QString> maximumRevenue;
    std::optional<QString> sortKey; // the list's name for it
    bool sortDescending = false;
    std::optional<QString> selectedSlug;

    friend bool operator==(const SavedWindow&, const SavedWindow&) = default;

    // At most this many windows come back, whatever the preferences file holds.
    static constexpr qsizetype maxWindows = 8;

    // The windows under "windows" in the preferences, in the order they were saved.
    static QList<SavedWindow> read(QSettings& preferences);
    static void write(QSettings& preferences, const QList<SavedWindow>& windows);
};
