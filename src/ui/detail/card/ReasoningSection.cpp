#include "detail/card/ReasoningSection.h"

#include "common/Icons.h"
#include "common/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The reasoning scrolls within this height; the answer below it stays in reach.
constexpr int maxHeight = 180;

} // namespace

ReasoningSection::ReasoningSection(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"reasoningSection"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(u"reasoningToggle"_s);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setFont(Theme::font(Theme::Font::Subheadline));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_text = new QTextEdit(this);
    m_text->setObjectName(u"reasoningText"_s);
    m_text->setReadOnly(true);
    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setFont(Theme::font(Theme::Font::Callout));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    layout->addWidget(m_text);

    connect(m_toggle, &QToolButton::toggled, this, &ReasoningSection::choiceMade);
    connect(m_text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &ReasoningSection::fitHeight);
    updateColours();
    retranslate();
}

ReasoningSection::~ReasoningSection() = default;

void ReasoningSection::display(const QString& reasoning, quint64 source, bool open, bool live, bool running)
{
    m_running = running;
    setVisible(!reasoning.isEmpty());
    m_text->setVisible(open);
    {
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(open);
    }
    // Set anew for every piece, the icon would make the card lay itself out again each time.
    if (m_iconOpen != open) {
        m_iconOpen = open;
        m_toggle->setIcon(Icons::icon(open ? u"chevron.down" : u"chevron.right", Theme::Color::Secondary));
    }
    // Only what is new is appended; another text (another version) replaces it. An empty field is
    // not cleared again: that costs a full relayout, once for every piece of an answer.
    if (m_shownLength > 0 && (source != m_source || reasoning.size() < m_shownLength)) {
        m_text->clear();
        m_shownLength = 0;
    }
    m_source = source;
    if (reasoning.size() == m_shownLength) {
        return;
    }
    // Appended as it comes; while the model still reasons the end stays in view, unless the
    // reader scrolled up in it.
    QScrollBar* bar = m_text->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 4;
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(reasoning.sliced(m_shownLength));
    m_shownLength = reasoning.size();
    if (live && atEnd) {
        bar->setValue(bar->maximum());
    }
}

QWidget* ReasoningSection::lastFocusable() const
{
    return m_text->focusPolicy() == Qt::NoFocus ? static_cast<QWidget*>(m_toggle) : m_text;
}

void ReasoningSection::fitHeight()
{
    const QMargins margins = m_text->contentsMargins();
    const int content = int(std::ceil(m_text->document()->size().height()));
    const int height = std::min(content + margins.top() + margins.bottom(), maxHeight);
    if (height != m_text->height()) {
        m_text->setFixedHeight(height);
        QScrollBar* bar = m_text->verticalScrollBar();
        if (m_running) {
            bar->setValue(bar->maximum());
        }
        emit heightChanged();
    }
}

void ReasoningSection::updateColours()
{
    const QPalette& p = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, p);
    m_toggle->setStyleSheet(
        u"QToolButton { color: %1; background: transparent; border: 1px solid transparent; border-radius: "
        u"4px; "
        u"padding: 1px 4px 1px 0px; } QToolButton:hover { color: %2; } QToolButton:focus { border-color: %3; }"_s
            .arg(Theme::cssColor(secondary), Theme::cssColor(Theme::color(Theme::Color::Primary, p)),
                Theme::cssColor(Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.6))));
    // The reasoning reads as a quotation: quieter text behind a rule, on the card's own ground.
    QPalette reasoning = m_text->palette();
    reasoning.setColor(QPalette::Base, Qt::transparent);
    reasoning.setColor(QPalette::Text, secondary);
    m_text->setPalette(reasoning);
    m_text->setStyleSheet(
        u"QTextEdit { border: none; border-left: 2px solid %1; padding-left: 6px; "
        u"background: transparent; }"_s.arg(Theme::cssColor(Theme::color(Theme::Color::Separator, p))));
}

void ReasoningSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
        // The next display draws the icon in the new colours.
        m_iconOpen.reset();
    }
    QWidget::changeEvent(event);
}

void ReasoningSection::retranslate()
{
    m_toggle->setText(tr("思考过程"));
    m_toggle->setAccessibleName(tr("思考过程"));
    m_text->setAccessibleName(tr("模型的思考过程"));
}
