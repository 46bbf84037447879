#pragma once

#include "markdown/MarkdownWebView.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QBoxLayout;
class ReasoningSection;

// The answer on its rendered page. The web view is made only when there is text to show and
// deleted with its page when there is none: an idle view costs the memory of a whole web process,
// and a later text gets a fresh page.
class AnswerSection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnswerSection)

public:
    // The view goes into `layout` right after `reasoning`, and after it in the tab chain.
    AnswerSection(QBoxLayout& layout, ReasoningSection& reasoning, QObject* parent = nullptr);
    ~AnswerSection() override;

    // How the web view sends text to its page (a second way is kept for measurements).
    void setPacing(MarkdownWebView::Pacing pacing);

    // `language` is the run's ("zh" or "en"). While `source` stays the same, the text only grows at
    // its end (see InsightCardController::View), and only what is new goes to the view.
    void display(const QString& text, quint64 source, bool isStreaming, const QString& language);
    void clear();

signals:
    void heightChanged();

private:
    QBoxLayout& m_layout;
    ReasoningSection& m_reasoning;
    MarkdownWebView::Pacing m_pacing = MarkdownWebView::Pacing::PerFrame;
    QPointer<MarkdownWebView> m_webView;
    // Where the view's text came from, and how much of it the view holds.
    quint64 m_source = 0;
    qsizetype m_shownLength = 0;
};
