#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of the settings window: a secondary title over a rounded card that holds the
// section's controls in a vertical stack.
class SectionCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    explicit SectionCard(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout& content() { return *m_content; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QLabel* m_title;
    QWidget* m_card;
    QVBoxLayout* m_content;
};
