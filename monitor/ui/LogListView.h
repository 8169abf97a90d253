#pragma once

#include "monitor/ui/LogListModel.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <optional>

class QHelpEvent;

// The report list widget of the monitor: shows a CLogListModel with grid lines and
// full-row selection, sorts the model when a column header is clicked, shows each column's
// tool tip for the column under the mouse (cells and header), edits cells of editable
// columns in place and reports to its owner through signals.
//
// In-place editing: a left click on a cell of an editable column opens an editor only when
// the clicked line already had the focus (the first click only moves the focus) and the
// column is wider than 4 pixels. The edited text is NOT written into the model: EditEnded
// hands it to the owner, who decides whether to take it (CLogListModel::SetItemText).
// Tab ends the edit like Enter; it does not move on to another cell.
//
// Column widths: the owner keeps its own width table. SetColumnWidth, HideColumn and
// AutofitColumns change widths without ColumnWidthChanged; only widths the user changes
// (dragging or double-clicking a header divider) are reported.
//
// Works with any model, but sorting and the editing rules need a CLogListModel. The view
// does not own the model. Thread affinity: the user-interface thread.
class CLogListView : public QTableView {
    Q_OBJECT

public:
    static constexpr int ToolTipShowMs = 2000;
    // Columns this wide or narrower are never edited in place.
    static constexpr int MaxNonEditableWidth = 4;

    explicit CLogListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The model as a CLogListModel; null when none or another kind is set.
    CLogListModel* LogModel() const;

    // Sets the column's width to 0; the owner's remembered width is not touched.
    void HideColumn(int column);
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    // Sizes every column to its contents.
    void AutofitColumns();

    // When on, every append scrolls the newest line into view.
    void SetAutoscroll(bool on);
    bool Autoscroll() const;
    // Scrolls `line` into view vertically (the horizontal position stays). Done once the
    // current events are processed, so that the appends of one batch scroll only once; a line
    // dropped meanwhile is not scrolled to.
    void ScrollToLine(int line);

    // An in-place editor is open.
    bool IsEditing() const;

    using QTableView::edit;

signals:
    // An in-place edit ended: the edited text, or no text when the edit was cancelled
    // (Escape). Emitted after the editor is closed, so the owner may show message boxes.
    // Not emitted when the line vanishes while it is edited (cleared or dropped).
    void EditEnded(int line, int column, const std::optional<QString>& text);
    // Right click over a cell (or the menu key: the current cell). `globalPos` is where the
    // menu should appear, in screen coordinates.
    void ContextMenuRequested(int line, int column, const QPoint& globalPos);
    // The user changed the width of a column.
    void ColumnWidthChanged(int column, int width);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Opens the editor when a left click on `event`'s cell follows the editing rules.
    bool EditOnClick(const QMouseEvent* event, const QModelIndex& focusedBefore);
    void ShowColumnToolTip(const QHelpEvent* event, int column, QWidget* widget) const;
    void DoPendingScroll();

    QPointer<CLogListModel> m_model;
    QMetaObject::Connection m_rowsInserted;
    QPersistentModelIndex m_editIndex;
    std::optional<QString> m_editedText;
    QPersistentModelIndex m_scrollLine;
    bool m_scrollPending = false;
    bool m_autoscroll = false;
    bool m_ownResize = false;
};
