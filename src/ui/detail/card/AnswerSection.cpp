#include "detail/card/AnswerSection.h"

#include "detail/card/ReasoningSection.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

AnswerSection::AnswerSection(QBoxLayout& layout, ReasoningSection& reasoning, QObject* parent)
    : QObject(parent)
    , m_layout(layout)
    , m_reasoning(reasoning)
{ }

AnswerSection::~AnswerSection() = default;

void AnswerSection::setPacing(MarkdownWebView::Pacing pacing)
{
    m_pacing = pacing;
    if (m_webView) {
        m_webView->setPacing(pacing);
    }
}

void AnswerSection::display(const QString& text, quint64 source, bool isStreaming, const QString& language)
{
    if (!m_webView) {
        m_shownLength = 0;
        m_webView = new MarkdownWebView(m_layout.parentWidget());
        m_webView->setObjectName(u"markdownWebView"_s);
        m_webView->setPacing(m_pacing);
        connect(m_webView, &MarkdownWebView::heightChanged, this, &AnswerSection::heightChanged);
        m_layout.insertWidget(m_layout.indexOf(&m_reasoning) + 1, m_webView);
        // The page is read after the reasoning, not after the rest of the window.
        connect(m_webView, &MarkdownWebView::focusableAdded, this,
            [this](QWidget* page) { QWidget::setTabOrder(m_reasoning.lastFocusable(), page); });
    }
    m_webView->setLanguage(language);
    // The text first, then the flag: at the end of a stream the page sees its last text before
    // it hears that the stream is over.
    if (m_shownLength > 0 && source == m_source && text.size() >= m_shownLength) {
        m_webView->appendContent(QStringView(text).sliced(m_shownLength));
    } else {
        m_webView->setContent(text);
    }
    m_source = source;
    m_shownLength = text.size();
    m_webView->setStreaming(isStreaming);
}

void AnswerSection::clear()
{
    delete m_webView;
}
