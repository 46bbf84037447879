/*
 * Shows the card's body before a run brought anything: either the generate button or a line
 * telling what the run waits for, picked by InsightCardState::Body, with the whole section hidden
 * once the body is Content. The last phase told is kept in m_waiting so that a language change can
 * reword the progress line without a new display() call. The button's click leaves as
 * generateClicked; the section starts nothing itself.
 */
#include "detail/card/StartSection.h"

#include "common/ButtonStyle.h"
#include "common/Theme.h"
#include "detail/run/RunSummary.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StartSection::StartSection(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_generateRow = new QWidget(this);
    auto* generateLayout = new QHBoxLayout(m_generateRow);
    generateLayout->setContentsMargins(0, 0, 0, 0);
    m_generateButton = new QPushButton(m_generateRow);
    m_generateButton->setObjectName(u"generateButton"_s);
    m_generateButton->setCursor(Qt::PointingHandCursor);
    generateLayout->addWidget(m_generateButton);
    // The stretch keeps the button at its own width on the left.
    generateLayout->addStretch();
    // Called before m_progressLabel exists; this holds only because m_waiting is still empty, so
    // retranslate does not touch the label.
    retranslate();

    // What the wait is for, in words: the header's thinking row above already turns while it lasts.
    m_progressRow = new QWidget(this);
    m_progressRow->setObjectName(u"progressRow"_s);
    auto* progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressLabel = new QLabel(m_progressRow);
    m_progressLabel->setObjectName(u"progressLabel"_s);
    m_progressLabel->setWordWrap(true);
    progressLayout->addWidget(m_progressLabel);
    layout->addWidget(m_generateRow);
    layout->addWidget(m_progressRow);

    connect(m_generateButton, &QPushButton::clicked, this, &StartSection::generateClicked);
    updateColours();
}

StartSection::~StartSection() = default;

void StartSection::display(InsightCardState::Body body, std::optional<AnalysisRun::Phase> waiting)
{
    using InsightCardState::Body;
    m_generateRow->setVisible(body == Body::GenerateButton);
    m_progressRow->setVisible(body == Body::Progress);
    // No phase leaves the last text and phase as they were; only a given phase rewrites them.
    if (waiting) {
        m_waiting = *waiting;
        m_progressLabel->setText(RunSummary::waiting(*waiting));
    }
    // Hidden as a whole once the run brought something, so that it takes no space in the card.
    setVisible(body != Body::Content);
}

void StartSection::updateColours()
{
    const QPalette& p = palette();
    Theme::setPaletteColor(m_progressLabel, QPalette::WindowText, Theme::color(Theme::Color::Secondary, p));
    const QColor orange = Theme::color(Theme::Color::Orange, p);
    ButtonStyle style;
    // The label reads at 4.5:1 on the fill in every state: white on the light theme's deeper
    // orange, near-black on the dark theme's bright one.
    style.text = Theme::textOn(orange);
    style.background = orange;
    // Hover and pressed fills are 8 % lighter and 12 % darker, each passed through Theme::readable
    // against the label colour so the contrast holds in those states too.
    style.hover = Theme::readable(orange.lighter(108), {style.text});
    style.pressed = Theme::readable(orange.darker(112), {style.text});
    style.focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.7);
    style.radius = 7;
    style.paddingVertical = 7;
    style.paddingHorizontal = 16;
    style.bold = true;
    m_generateButton->setStyleSheet(style.styleSheet());
    // The font is set here so that a palette change also puts it back.
    m_generateButton->setFont(Theme::font(Theme::Font::Body));
}

void StartSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    }
    QWidget::changeEvent(event);
}

void StartSection::retranslate()
{
    m_generateButton->setText(tr("让 Quarnel 深度分析此项目"));
    if (m_waiting) {
        m_progressLabel->setText(RunSummary::waiting(*m_waiting));
    }
}
