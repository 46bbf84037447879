#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// One section of the settings window: a secondary title over a rounded card that holds the
// section's controls in a vertical stack. Each section is one of these; the card colours the notes
// and text fields it adds.
class SectionCard : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    explicit SectionCard(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout& content() { return *m_content; }
    QString title() const;
    void setTitle(const QString& title);

    // A text field of the fixed-pitch font at the end of the card.
    QLineEdit* addTextField(const QString& accessibleName);
    // Any control a value is typed into, looking as a text field does, at the end of the card.
    void addField(QWidget& field);
    // A small wrapped line of secondary text at the end of the card.
    QLabel* addNote(const QString& text);

    // The base colour of a field on a card: on a dark card, fields have the card's own colour and
    // are lifted a little to stand out.
    static QColor fieldBase(const QPalette& palette);
    // Names a control of a row: the text of the label it is the buddy of, and its accessible name.
    static void nameRow(QWidget& control, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QLabel* m_title;
    QWidget* m_card;
    QVBoxLayout* m_content;
    QList<QWidget*> m_fields;
    QList<QLabel*> m_notes;
};
