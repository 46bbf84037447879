#pragma once

#include <QObject>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPalette;
class SymbolLabel;

// What the service is asked for: a range of 30-day revenue for a scan, or one startup by its slug.
// It keeps the fields' texts; the scans and lookups are its owner's. Its rows go into the layout
// it is given, with no widget of their own around them: the fields stay where they are read and
// reached with Tab among the sidebar's other controls.
class RevenueSearchBar final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueSearchBar)

public:
    explicit RevenueSearchBar(QBoxLayout& into, QObject* parent = nullptr);
    ~RevenueSearchBar() override;

    QString minimumText() const;
    QString maximumText() const;
    void setRevenueTexts(const QString& minimum, const QString& maximum);
    // Either revenue field has the keyboard focus.
    bool isRevenueFocused() const;
    // Takes the focus away from whichever revenue field holds it.
    void clearRevenueFocus();

    // The slug field holds any text at all.
    bool hasSlugText() const;
    // The slug to look up: the field's text trimmed and lower-cased.
    QString slugQuery() const;
    void clearSlug();
    void focusSlugField();

    // In the colours of the sidebar's palette.
    void updateColours(const QPalette& palette);

signals:
    // Return in a revenue field.
    void scanRequested();
    // Return in the slug field.
    void slugSubmitted();
    void slugTextChanged();

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_revenueLabel;
    QLabel* m_dashLabel;
    QLineEdit* m_minField;
    QLineEdit* m_maxField;
    SymbolLabel* m_scopeIcon;
    QLineEdit* m_slugField;
};
