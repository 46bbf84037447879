#pragma once

#include "WebEngineWait.h"
#include "markdown/MarkdownWebView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <memory>

// A view in a shown window (the page renders only while it is visible), with helpers to talk to
// its page.
class ShownView
{
public:
    explicit ShownView(int width = 480)
        : view(new MarkdownWebView(&window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addStretch();
        window.resize(width, 600);
        window.show();
    }

    QWebEnginePage* page() const
    {
        const auto* engineView = view->findChild<QWebEngineView*>();
        return engineView ? engineView->page() : nullptr;
    }

    bool waitUntilReady()
    {
        return WebEngineWait::until([this] { return view->isReady(); });
    }

    // Runs a script in the page and waits for its result.
    QVariant run(const QString& script, int timeoutMs = 20000) const
    {
        struct Result
        {
            QVariant value;
            bool done = false;
        };
        auto result = std::make_shared<Result>();
        page()->runJavaScript(script, [result](const QVariant& value) {
            result->value = value;
            result->done = true;
        });
        if (!WebEngineWait::until([&] { return result->done; }, timeoutMs)) {
            qWarning("the page did not answer: %s", qPrintable(script.left(80)));
        }
        return result->value;
    }

    // What the host has sent so far, as the test probe of tst_markdownwebview records it:
    // ["render", text, flag] and ["flag", value] entries.
    QJsonArray events() const
    {
        return QJsonDocument::fromJson(
            run(QStringLiteral("JSON.stringify(window.__probe.events)")).toString().toUtf8())
            .array();
    }

    QString renderedText() const
    {
        return run(QStringLiteral("document.getElementById('content').textContent")).toString();
    }

    // The height of the page's rendered content, as the page reports it to the host.
    double contentHeight() const
    {
        return run(
            QStringLiteral("Math.ceil(document.getElementById('content').getBoundingClientRect().height)"))
            .toDouble();
    }

    bool waitForRenderedText(const QString& part) const
    {
        return WebEngineWait::until([&] { return renderedText().contains(part); });
    }

    QWidget window;
    MarkdownWebView* view;
};
