#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <optional>

// Running the app's startup probe (startup_probe) the way the start-up benchmarks measure it: in a
// throw-away profile on an Xvfb display, inside a private D-Bus session with a throw-away keyring,
// with the figures it reports.
namespace AppProbe {

// Runs this program again inside a private D-Bus session with a throw-away keyring, unless it
// already runs in one; returns only when it already does.
void reexecInPrivateSession(int argc, char** argv);

// Runs the event loop until `done` holds or the time is up; true when it holds.
bool waitFor(const std::function<bool()>& done, int timeoutMs);
void settle(int milliseconds);

// The proportional memory of a process and its descendants, in MB.
double pssMegabytes(qint64 root, bool breakdown = false);

// Starts Xvfb on a free display; the display name, or nothing.
std::optional<QString> startXvfb(QProcess& xvfb);

// One probe run in a fresh profile whose preferences point at the two servers. `prepare` may put
// files into the profile's folders first (its argument is the profile's root: config/, cache/,
// data/ are the XDG folders).
class Probe
{
public:
    Probe(const QString& probePath, const QString& mode, const QString& display, const QUrl& trust,
        const QUrl& model, const std::function<void(const QString&)>& prepare = {});
    ~Probe();
    Q_DISABLE_COPY_MOVE(Probe)

    // The first line starting with `word`, or nothing within the time.
    std::optional<QByteArray> waitForLine(const QByteArray& word, int timeoutMs);
    // From the probe's start to its first painted window.
    std::optional<double> firstPaintMilliseconds();
    double pss(bool breakdown = false) const;

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    qint64 m_started = 0;
};

struct Figures
{
    QList<double> values;

    double min() const;
    double median() const;
};

} // namespace AppProbe
