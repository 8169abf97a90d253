#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws the cells of the report lists. The lists are redrawn every receive tick with hundreds
// of changed cells, and the style's item painting lays each text out again on every paint
// (text shaping was most of a tick's cost). This delegate fills the line colour and draws the
// text from a cache of laid-out texts, elided ("...") like the style does when the cell is too
// narrow. Editing is the base class's, except that an open editor keeps what the user typed:
// the views hand every change of a line to its open editor (setEditorData), and the lists
// refresh their lines all the time (a telegram, a counted violation). The editor is filled
// from the model once, when it opens; Return or Escape end the edit.
//
// Threads: the user-interface thread.
class CReportItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Laid-out texts kept at most; the cache starts again when full.
    static constexpr int CACHE_LIMIT = 8192;

    explicit CReportItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Fills `editor` with the cell's text the first time only.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Pixels kept free on each side of a cell's text; a text fits its cell when the column is
    // at least its width plus twice this plus the grid line.
    static int TextMargin(const QWidget* widget);

    int CachedTexts() const { return static_cast<int>(m_cache.size()); }

private:
    const QStaticText& LaidOut(const QString& text, const QFont& font) const;
    // `text` elided to `width` pixels.
    const QStaticText& Elided(const QString& text, int width,
                              const QStyleOptionViewItem& option) const;
    void CheckFont(const QFont& font) const;

    mutable QHash<QString, QStaticText> m_cache;
    mutable QHash<QPair<QString, int>, QStaticText> m_elided;
    mutable QFont m_cacheFont;
};
