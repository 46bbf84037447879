#include "settings/SectionCard.h"

#include "common/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SectionCard::SectionCard(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_card(new QWidget(this))
    , m_content(new QVBoxLayout(m_card))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    m_title->setFont(Theme::font(Theme::Font::Headline));
    m_title->setContentsMargins(4, 0, 4, 0);
    stack->addWidget(m_title);

    // The card is drawn by this widget behind m_card, which stays transparent.
    m_content->setContentsMargins(14, 14, 14, 14);
    m_content->setSpacing(8);
    stack->addWidget(m_card);

    applyColors();
}

QString SectionCard::title() const
{
    return m_title->text();
}

void SectionCard::setTitle(const QString& title)
{
    m_title->setText(title);
}

QLineEdit* SectionCard::addTextField(const QString& accessibleName)
{
    auto* field = new QLineEdit(m_card);
    field->setAccessibleName(accessibleName);
    addField(*field);
    return field;
}

void SectionCard::addField(QWidget& field)
{
    field.setParent(m_card);
    field.setFont(Theme::monospacedFont(Theme::Font::Body));
    Theme::setPaletteColor(&field, QPalette::Base, fieldBase(palette()));
    m_fields.append(&field);
    m_content->addWidget(&field);
}

QLabel* SectionCard::addNote(const QString& text)
{
    auto* note = new QLabel(text, m_card);
    note->setFont(Theme::font(Theme::Font::Caption));
    note->setWordWrap(true);
    Theme::setPaletteColor(note, QPalette::WindowText, Theme::color(Theme::Color::Secondary, palette()));
    m_notes.append(note);
    m_content->addWidget(note);
    return note;
}

QColor SectionCard::fieldBase(const QPalette& palette)
{
    const QColor card = Theme::color(Theme::Color::ControlBackground, palette);
    return Theme::isDark(palette) ? Theme::blend(card, Theme::color(Theme::Color::Primary, palette), 0.07)
                                  : card;
}

void SectionCard::nameRow(QWidget& control, const QString& name)
{
    if (const QWidget* row = control.parentWidget()) {
        for (QLabel* label : row->findChildren<QLabel*>()) {
            if (label->buddy() == &control) {
                label->setText(name);
            }
        }
    }
    control.setAccessibleName(name);
}

void SectionCard::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point wide, centred on the card's edge like the platform draws its outlines.
    const QRectF rect = QRectF(m_card->geometry()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath path;
    path.addRoundedRect(rect, 10, 10);
    painter.fillPath(path, Theme::color(Theme::Color::ControlBackground, palette()));
    painter.setPen(QPen(Theme::withOpacity(Theme::color(Theme::Color::Separator, palette()), 0.45), 0.5));
    painter.drawPath(path);
}

void SectionCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    }
}

void SectionCard::applyColors()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    Theme::setPaletteColor(m_title, QPalette::WindowText, secondary);
    for (QLabel* note : std::as_const(m_notes)) {
        Theme::setPaletteColor(note, QPalette::WindowText, secondary);
    }
    const QColor base = fieldBase(current);
    for (QWidget* field : std::as_const(m_fields)) {
        Theme::setPaletteColor(field, QPalette::Base, base);
    }
}
