/*
 * Shows one line under the bars: a caption with the total found, plus the shown count when the
 * list is narrowed, and a flat button whose click emits clearSearchRequested. showCounts stores
 * both counts, hides the whole row while the total is not above zero and shows the button only
 * when asked. The caption is rebuilt from the stored counts whenever the language changes.
 */
#include "sidebar/browse/SearchResultRow.h"

#include "common/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

SearchResultRow::SearchResultRow(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel)
    , m_clearButton(new QPushButton)
{
    setObjectName(u"resultRow"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label->setObjectName(u"resultLabel"_s);
    m_label->setFont(Theme::font(Theme::Font::Caption2));
    m_clearButton->setObjectName(u"clearSearchButton"_s);
    m_clearButton->setFont(Theme::font(Theme::Font::Caption2));
    m_clearButton->setFlat(true);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    connect(m_clearButton, &QPushButton::clicked, this, &SearchResultRow::clearSearchRequested);
    layout->addWidget(m_label);
    layout->addStretch(1);
    layout->addWidget(m_clearButton);
    retranslate();
}

SearchResultRow::~SearchResultRow() = default;

void SearchResultRow::showCounts(qint64 total, int shown, bool canClearSearch)
{
    // A total of zero or below hides the row, caption and button together.
    setVisible(total > 0);
    m_total = total;
    m_shown = shown;
    showCountTexts();
    m_clearButton->setVisible(canClearSearch);
}

void SearchResultRow::showCountTexts()
{
    // The count only picks the plural form; the figure shown is the whole total.
    const int form = static_cast<int>(std::min<qint64>(m_total, std::numeric_limits<int>::max()));
    // A total of 137 with 137 shown gives one figure; with 40 shown, both figures appear.
    m_label->setText(m_shown == m_total
            ? tr("共找到 %1 个案例", nullptr, form).arg(m_total)
            : tr("共找到 %1 个案例，显示 %2 个", nullptr, form).arg(m_total).arg(m_shown));
}

void SearchResultRow::updateColours(const QPalette& palette)
{
    Theme::setPaletteColor(m_label, QPalette::WindowText, Theme::color(Theme::Color::Secondary, palette));
    Theme::setPaletteColor(m_clearButton, QPalette::ButtonText, Theme::color(Theme::Color::Blue, palette));
}

void SearchResultRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void SearchResultRow::retranslate()
{
    m_clearButton->setText(tr("清除搜索"));
    // An empty caption means showCounts has not run yet, so no count text is made before there are
    // counts.
    if (!m_label->text().isEmpty()) {
        showCountTexts();
    }
}
