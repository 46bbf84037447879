#pragma once

#include "service/Startup.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class QGridLayout;
class LinkLabel;
class QLabel;
class QVBoxLayout;

// The selected startup's figures, between its description and its analysis: money, growth and
// counts as tiles that fill the width, the other facts as labelled lines below. What the record
// does not have is left out; with nothing at all the view hides.
class StartupFiguresView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupFiguresView)

public:
    explicit StartupFiguresView(QWidget* parent = nullptr);
    ~StartupFiguresView() override;

    void setStartup(const Startup& startup);

    // Tiles side by side: as many as fit the width (at least one), spread so that the rows hold
    // about as many each.
    static int columnsFor(int width, int widestTile, int spacing, int tileCount);
    int columnCount() const { return m_columns; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clear();
    void placeTiles();
    void updateColours();

    QVBoxLayout* m_layout;
    QGridLayout* m_tileGrid;
    QGridLayout* m_factGrid;
    QList<QWidget*> m_tiles;
    QList<QLabel*> m_factLabels;
    // Made once, so that it keeps its place in the Tab order before the analysis card.
    LinkLabel* m_profileLink;
    QUrl m_profileUrl;
    QString m_profileText;
    int m_columns = 0;
    // What is shown, to be laid out again in another language.
    std::optional<Startup> m_startup;
};
