#include "settings/SavedWindow.h"

#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString windowsKey = u"windows"_s;
const QString geometryKey = u"geometry"_s;
const QString splitterKey = u"splitterState"_s;
const QString minimumKey = u"minimumRevenue"_s;
const QString maximumKey = u"maximumRevenue"_s;
const QString sortKeyKey = u"sortKey"_s;
const QString descendingKey = u"sortDescending"_s;
const QString selectedKey = u"selectedSlug"_s;

std::optional<QString> optionalString(const QSettings& preferences, const QString& key)
{
    const QVariant value = preferences.value(key);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

void writeOptional(QSettings& preferences, const QString& key, const std::optional<QString>& value)
{
    if (value) {
        preferences.setValue(key, *value);
    } else {
        preferences.remove(key);
    }
}

} // namespace

QList<SavedWindow> SavedWindow::read(QSettings& preferences)
{
    QList<SavedWindow> windows;
    const int count = preferences.beginReadArray(windowsKey);
    for (int i = 0; i < count && windows.size() < maxWindows; ++i) {
        preferences.setArrayIndex(i);
        SavedWindow window;
        window.geometry = preferences.value(geometryKey).toByteArray();
        window.splitterState = preferences.value(splitterKey).toByteArray();
        window.minimumRevenue = optionalString(preferences, minimumKey);
        window.maximumRevenue = optionalString(preferences, maximumKey);
        window.sortKey = optionalString(preferences, sortKeyKey);
        window.sortDescending = preferences.value(descendingKey, false).toBool();
        window.selectedSlug = optionalString(preferences, selectedKey);
        windows.append(window);
    }
    preferences.endArray();
    return windows;
}

void SavedWindow::write(QSettings& preferences, const QList<SavedWindow>& windows)
{
    // A shorter list must not leave the entries of a longer one behind.
    preferences.remove(windowsKey);
    preferences.beginWriteArray(windowsKey, static_cast<int>(std::min(windows.size(), maxWindows)));
    for (qsizetype i = 0; i < windows.size() && i < maxWindows; ++i) {
        const SavedWindow& window = windows.at(i);
        preferences.setArrayIndex(static_cast<int>(i));
        preferences.setValue(geometryKey, window.geometry);
        preferences.setValue(splitterKey, window.splitterState);
        writeOptional(preferences, minimumKey, window.minimumRevenue);
        writeOptional(preferences, maximumKey, window.maximumRevenue);
        writeOptional(preferences, sortKeyKey, window.sortKey);
        preferences.setValue(descendingKey, window.sortDescending);
        writeOptional(preferences, selectedKey, window.selectedSlug);
    }
    preferences.endArray();
}
