#pragma once

#include "analysis/GenerateRequest.h"
#include "conversation/FollowUpTurn.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class ChunkStream;
class OllamaManager;
struct StreamError;

// The follow-up questions on one analysis: its turns, and the reply that streams for the latest
// question from the server, model and options the analysis used. One reply at a time.
class FollowUpThread final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FollowUpThread)

public:
    // What the thread is about and asks with.
    struct Analysis
    {
        QString prompt;
        QString answer; // never its reasoning
        QUrl server;
        QString model;
        GenerateOptions options;
    };

    // The client is shared and must outlive this object; its address is set for each request.
    FollowUpThread(OllamaManager& ollama, Analysis analysis, QObject* parent = nullptr);
    ~FollowUpThread() override;

    const QList<FollowUpTurn>& turns() const { return m_turns; }
    // The first turn sent with the next question: those before it stay, but are not sent.
    qsizetype threadStart() const { return m_threadStart; }
    bool isReplying() const { return m_stream != nullptr; }

    // Turns saved earlier; none may still be replying.
    void restore(QList<FollowUpTurn> turns, qsizetype threadStart);

    // Sends `question` (trimmed); false, with nothing sent, for an empty one or while a reply
    // streams.
    bool ask(const QString& question);
    // Ends the streaming reply as stopped, keeping what came.
    void stop();
    // The next question is sent with the analysis alone.
    void startNewThread();

signals:
    // A turn was added, grew or ended.
    void turnsChanged();
    void replyingChanged(bool replying);
    // The question's request failed before any of its reply came: the turn is gone again, and
    // the question is handed back with why.
    void questionFailed(const QString& question, const QString& cause);

private:
    void end(const std::optional<StreamError>& failure);

    OllamaManager& m_ollama;
    Analysis m_analysis;
    QList<FollowUpTurn> m_turns;
    qsizetype m_threadStart = 0;
    std::unique_ptr<ChunkStream> m_stream;
};
