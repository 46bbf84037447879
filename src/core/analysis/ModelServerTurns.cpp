#include "analysis/ModelServerTurns.h"

#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

ModelServerTurns::ModelServerTurns(QObject* parent)
    : QObject(parent)
{ }

ModelServerTurns::~ModelServerTurns() = default;

QString ModelServerTurns::serverOf(const QString& baseUrl)
{
    QUrl url(baseUrl.trimmed());
    if (!url.isValid() || url.host().isEmpty()) {
        return baseUrl.trimmed();
    }
    url.setScheme(url.scheme().toLower());
    if ((url.scheme() == u"http" && url.port() == 80) || (url.scheme() == u"https" && url.port() == 443)) {
        url.setPort(-1);
    }
    // As the model client joins its endpoints to the path.
    QString path = url.path();
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    url.setPath(path);
    return url
        .adjusted(
            QUrl::NormalizePathSegments | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

int ModelServerTurns::turnsPerServer(const QString& baseUrl) const
{
    const auto it = m_turnsPerServer.find(serverOf(baseUrl));
    return it == m_turnsPerServer.end() ? defaultTurnsPerServer : it->second;
}

void ModelServerTurns::setTurnsPerServer(const QString& baseUrl, int turns)
{
    const QString server = serverOf(baseUrl);
    m_turnsPerServer[server] = std::max(turns, 1);
    grantWaiting(server);
}

std::unique_ptr<ModelServerTurns::Turn> ModelServerTurns::ask(
    const QString& baseUrl, std::function<void()> granted)
{
    const QString server = serverOf(baseUrl);
    const quint64 id = ++m_lastId;
    Server& entry = m_servers[server];
    if (entry.line.empty() && std::cmp_less(entry.held.size(), turnsPerServer(server))) {
        entry.held.insert(id);
    } else {
        entry.line.push_back({id, std::move(granted)});
    }
    return std::make_unique<Turn>(Key {}, *this, server, id);
}

int ModelServerTurns::heldCount(const QString& baseUrl) const
{
    const auto it = m_servers.find(serverOf(baseUrl));
    return it == m_servers.end() ? 0 : static_cast<int>(it->second.held.size());
}

int ModelServerTurns::waitingCount(const QString& baseUrl) const
{
    const auto it = m_servers.find(serverOf(baseUrl));
    return it == m_servers.end() ? 0 : static_cast<int>(it->second.line.size());
}

bool ModelServerTurns::isHeld(const QString& server, quint64 id) const
{
    const auto it = m_servers.find(server);
    return it != m_servers.end() && it->second.held.contains(id);
}

void ModelServerTurns::giveBack(const QString& server, quint64 id)
{
    const auto it = m_servers.find(server);
    if (it == m_servers.end()) {
        return;
    }
    Server& entry = it->second;
    if (entry.held.erase(id) == 0) {
        std::erase_if(entry.line, [id](const Waiter& waiter) { return waiter.id == id; });
    }
    grantWaiting(server);
}

void ModelServerTurns::grantWaiting(const QString& server)
{
    const auto it = m_servers.find(server);
    if (it == m_servers.end()) {
        return;
    }
    Server& entry = it->second;
    while (!entry.line.empty() && std::cmp_less(entry.held.size(), turnsPerServer(server))) {
        Waiter next = std::move(entry.line.front());
        entry.line.pop_front();
        entry.held.insert(next.id);
        // The turn is taken now; whoever waited hears of it after the call that freed it has
        // returned, which may be a destructor.
        QTimer::singleShot(0, this, [this, server, id = next.id, granted = std::move(next.granted)] {
            if (isHeld(server, id) && granted) {
                granted();
            }
        });
    }
    if (entry.held.empty() && entry.line.empty()) {
        m_servers.erase(it);
    }
}

ModelServerTurns::Turn::Turn(Key, ModelServerTurns& turns, QString server, quint64 id)
    : m_turns(&turns)
    , m_server(std::move(server))
    , m_id(id)
{ }

ModelServerTurns::Turn::~Turn()
{
    if (m_turns) {
        m_turns->giveBack(m_server, m_id);
    }
}

bool ModelServerTurns::Turn::isGranted() const
{
    return m_turns && m_turns->isHeld(m_server, m_id);
}
