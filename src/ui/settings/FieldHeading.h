#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The heading over a settings field: the field's name, then a faint hint pair such as
// "格式：" "tmrr_...", all three sitting on one text baseline.
class FieldHeading final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldHeading)

public:
    FieldHeading(
        const QString& name, const QString& hintLabel, const QString& hintValue, QWidget* parent = nullptr);

    QLabel& nameLabel() { return *m_name; }
    QLabel& hintLabel() { return *m_hintLabel; }
    QLabel& hintValueLabel() { return *m_hintValue; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    void alignBaselines();

    QLabel* m_name;
    QLabel* m_hintLabel;
    QLabel* m_hintValue;
};
