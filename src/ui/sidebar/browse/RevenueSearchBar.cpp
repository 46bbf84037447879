/*
 * Lays two rows into the caller's layout: a 30-day revenue range with a minimum and a maximum
 * field, and a slug field behind a scope icon. It only holds and reports the fields' text. Return
 * in a revenue field emits scanRequested, Return in the slug field emits slugSubmitted and every
 * slug edit emits slugTextChanged; what follows is left to the owner. Texts come from retranslate,
 * which runs at construction and on each LanguageChange, and colours come from updateColours.
 */
#include "sidebar/browse/RevenueSearchBar.h"

#include "common/SymbolLabel.h"
#include "common/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr int revenueFieldWidth = 60;
constexpr int scopeIconSize = 14;

} // namespace

RevenueSearchBar::RevenueSearchBar(QBoxLayout& into, QObject* parent)
    : QObject(parent)
    , m_revenueLabel(new QLabel)
    , m_dashLabel(new QLabel(u"-"_s))
    , m_minField(new QLineEdit(u"0"_s))
    , m_maxField(new QLineEdit(u"1000"_s))
    , m_scopeIcon(new SymbolLabel)
    , m_slugField(new QLineEdit)
{
    auto* revenueRow = new QHBoxLayout;
    m_revenueLabel->setFont(Theme::font(Theme::Font::Caption));
    m_minField->setObjectName(u"minRevenueField"_s);
    m_minField->setFixedWidth(revenueFieldWidth);
    m_maxField->setObjectName(u"maxRevenueField"_s);
    m_maxField->setFixedWidth(revenueFieldWidth);
    // Return in either field asks for the same scan, which reads both fields' texts.
    connect(m_minField, &QLineEdit::returnPressed, this, &RevenueSearchBar::scanRequested);
    connect(m_maxField, &QLineEdit::returnPressed, this, &RevenueSearchBar::scanRequested);
    revenueRow->addWidget(m_revenueLabel);
    revenueRow->addWidget(m_minField);
    revenueRow->addWidget(m_dashLabel);
    revenueRow->addWidget(m_maxField);
    // The stretch keeps the fixed-width fields packed to the left rather than spread across the
    // row.
    revenueRow->addStretch(1);
    into.addLayout(revenueRow);

    auto* slugRow = new QHBoxLayout;
    m_scopeIcon->setFixedSize(scopeIconSize, scopeIconSize);
    m_slugField->setObjectName(u"slugField"_s);
    m_slugField->setFont(Theme::monospacedFont(Theme::Font::Body));
    connect(m_slugField, &QLineEdit::returnPressed, this, &RevenueSearchBar::slugSubmitted);
    // The signal carries no text; listeners ask hasSlugText or slugQuery.
    connect(m_slugField, &QLineEdit::textChanged, this, &RevenueSearchBar::slugTextChanged);
    slugRow->addWidget(m_scopeIcon);
    slugRow->addWidget(m_slugField, 1);
    into.addLayout(slugRow);
    retranslate();
}

RevenueSearchBar::~RevenueSearchBar() = default;

QString RevenueSearchBar::minimumText() const
{
    return m_minField->text();
}

QString RevenueSearchBar::maximumText() const
{
    return m_maxField->text();
}

void RevenueSearchBar::setRevenueTexts(const QString& minimum, const QString& maximum)
{
    m_minField->setText(minimum);
    m_maxField->setText(maximum);
}

bool RevenueSearchBar::isRevenueFocused() const
{
    return m_minField->hasFocus() || m_maxField->hasFocus();
}

void RevenueSearchBar::clearRevenueFocus()
{
    // Only the field that holds focus loses it; focus elsewhere is left alone.
    for (QLineEdit* field : {m_minField, m_maxField}) {
        if (field->hasFocus()) {
            field->clearFocus();
        }
    }
}

bool RevenueSearchBar::hasSlugText() const
{
    // Checks the raw text: "  " counts as text here, although slugQuery turns it into an empty
    // string.
    return !m_slugField->text().isEmpty();
}

QString RevenueSearchBar::slugQuery() const
{
    // For example, "  Brisklet " becomes "brisklet".
    return m_slugField->text().trimmed().toLower();
}

void RevenueSearchBar::clearSlug()
{
    m_slugField->clear();
}

void RevenueSearchBar::focusSlugField()
{
    m_slugField->setFocus(Qt::ShortcutFocusReason);
    m_slugField->selectAll();
}

void RevenueSearchBar::updateColours(const QPalette& palette)
{
    const QColor secondary = Theme::color(Theme::Color::Secondary, palette);
    Theme::setPaletteColor(m_revenueLabel, QPalette::WindowText, secondary);
    Theme::setPaletteColor(m_dashLabel, QPalette::WindowText, secondary);
    // The icon is drawn again at its fixed size in the secondary colour, since its colour is part
    // of the drawn symbol rather than the palette.
    m_scopeIcon->setSymbol(u"scope", scopeIconSize, secondary);
}

bool RevenueSearchBar::event(QEvent* event)
{
    // The widget it belongs to passes the change on to it.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    return QObject::event(event);
}

void RevenueSearchBar::retranslate()
{
    m_revenueLabel->setText(tr("30d 收入 ($)"));
    m_minField->setPlaceholderText(tr("Min"));
    m_minField->setAccessibleName(tr("最低 30 天收入"));
    m_maxField->setPlaceholderText(tr("Max"));
    m_maxField->setAccessibleName(tr("最高 30 天收入"));
    m_slugField->setPlaceholderText(tr("精准查询项目（输入 Slug，如 brisklet）"));
    m_slugField->setAccessibleName(tr("按 Slug 精准查询"));
}
