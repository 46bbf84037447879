#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

// Which requests that can wait may go to a model server now, across every window of the process: a
// local server answers one request after another, so two windows' queues sending at once only make
// both slow (or run it out of memory). A server has turnsPerServer() turns; whoever asks while they
// are all taken waits in line, first come first served. A Turn stands for one turn asked for or
// granted, and gives it back when it goes, so no way of ending can keep a server taken.
class ModelServerTurns final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelServerTurns)

    // Only this class makes turns.
    struct Key
    {
        explicit Key() = default;
    };

public:
    class Turn;

    static constexpr int defaultTurnsPerServer = 1;

    explicit ModelServerTurns(QObject* parent = nullptr);
    ~ModelServerTurns() override;

    // The server a base URL names, as turns are counted: scheme and host in lower case, without the
    // scheme's default port or a trailing slash.
    static QString serverOf(const QString& baseUrl);

    int turnsPerServer(const QString& baseUrl) const;
    // At least one; raising it lets the next in line go.
    void setTurnsPerServer(const QString& baseUrl, int turns);

    // Asks for a turn on the server baseUrl names: granted at once while one is free, otherwise in
    // the order asked. `granted` is called, on a later pass of the event loop, when a turn that was
    // waited for is granted, never for one granted at once nor after the Turn has gone.
    std::unique_ptr<Turn> ask(const QString& baseUrl, std::function<void()> granted);

    // How many turns on that server are held now, and how many wait for one.
    int heldCount(const QString& baseUrl) const;
    int waitingCount(const QString& baseUrl) const;

private:
    struct Waiter
    {
        quint64 id = 0;
        std::function<void()> granted;
    };
    struct Server
    {
        std::set<quint64> held;
        std::deque<Waiter> line;
    };

    bool isHeld(const QString& server, quint64 id) const;
    void giveBack(const QString& server, quint64 id);
    void grantWaiting(const QString& server);

    std::map<QString, Server> m_servers; // only those with turns held or waited for
    std::map<QString, int> m_turnsPerServer; // those that differ from the default
    quint64 m_lastId = 0;
};

// One turn on one server, waited for or held; it leaves the line or gives the turn back when it goes.
class ModelServerTurns::Turn final
{
    Q_DISABLE_COPY_MOVE(Turn)

public:
    Turn(Key, ModelServerTurns& turns, QString server, quint64 id);
    ~Turn();

    const QString& server() const { return m_server; }
    // Granted and not given back; false once the turns themselves have gone.
    bool isGranted() const;

private:
    QPointer<ModelServerTurns> m_turns;
    QString m_server;
    quint64 m_id;
};
