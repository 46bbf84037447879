#pragma once

#include "common/Icons.h"

#include <QWidget>

// A symbol from the icon set in place of a label's pixmap: drawn when painted, at the pixel ratio
// of what it is painted on, so it stays sharp when the window moves to a screen of another scale.
class SymbolLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymbolLabel)

public:
    explicit SymbolLabel(QWidget* parent = nullptr);
    ~SymbolLabel() override;

    // `size` in logical pixels; the symbol is centred in the widget.
    void setSymbol(
        QStringView symbol, int size, const QColor& colour, Icons::Weight weight = Icons::Weight::Regular);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_size = 0;
    QColor m_colour;
    Icons::Weight m_weight = Icons::Weight::Regular;
};
