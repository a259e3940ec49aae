/*
 * Shows a growing list of lines and draws only those in view. AppendLines stores lines and keeps
 * widest_ up to date; UpdateScrollBars turns the line count, widest_ and the viewport size into
 * scroll ranges. Painting and mouse hits map through the scroll values, the vertical one counting
 * lines and the horizontal one pixels. The selection is whole lines between anchor_ and current_,
 * and a negative anchor_ means none.
 */
#include "gui/LogView.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace mirvane::qt {

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  verticalScrollBar()->setSingleStep(1);
}

void LogView::AppendLines(const QStringList& lines) {
  if (lines.isEmpty()) return;
  const QFontMetrics metrics = fontMetrics();
  lines_.reserve(lines_.size() + static_cast<size_t>(lines.size()));
  // Length times this width is the estimate that decides on measuring: at 10 pixels and a widest_
  // of 400, a line of 40 characters is skipped and one of 41 is measured.
  const int widest_char = std::max(1, metrics.maxWidth());
  for (const QString& line : lines) {
    // A repeated line shares the text of the one before: a file that makes
    // the same line a hundred thousand times costs a pointer each.
    const bool repeated = !lines_.empty() && lines_.back() == line;
    lines_.push_back(repeated ? lines_.back() : line);
    // Measured only when it could be the widest.
    if (!repeated && line.size() * widest_char > widest_) widest_ = std::max(widest_, metrics.horizontalAdvance(line));
  }
  UpdateScrollBars();
  // Each append scrolls to the end, even if the reader had scrolled back. The range has to be
  // updated first, since setValue clamps to it.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
}

QString LogView::Text() const {
  QStringList all;
  all.reserve(static_cast<qsizetype>(lines_.size()));
  for (const QString& line : lines_) all << line;
  return all.join(QLatin1Char('\n'));
}

void LogView::Copy() const {
  if (lines_.empty()) return;
  if (anchor_ < 0) {
    QApplication::clipboard()->setText(Text());
    return;
  }
  QStringList selected;
  for (int k = FirstSelected(); k <= LastSelected(); ++k) selected << Line(k);
  QApplication::clipboard()->setText(selected.join(QLatin1Char('\n')));
}

void LogView::SelectAll() {
  if (lines_.empty()) return;
  anchor_ = 0;
  current_ = LineCount() - 1;
  viewport()->update();
}

int LogView::LineHeight() const { return fontMetrics().lineSpacing(); }

int LogView::FrameExtent() const { return 2 * frameWidth() + 2 * kMargin; }

void LogView::UpdateScrollBars() {
  const int line = LineHeight();
  // At least one line counts as shown, even in a viewport lower than a line. With 10 lines and
  // room for 3, the range is 0 to 7.
  const int shown = std::max(1, (viewport()->height() - 2 * kMargin) / line);
  verticalScrollBar()->setRange(0, std::max(0, LineCount() - shown));
  verticalScrollBar()->setPageStep(shown);
  horizontalScrollBar()->setRange(0, std::max(0, widest_ + 2 * kMargin - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth());
}

int LogView::LineAt(int y) const {
  const int k = verticalScrollBar()->value() + (y - kMargin) / LineHeight();
  // A drag can leave the viewport and a click can fall below the last line, so the result is held
  // to existing lines; an empty log gives 0.
  return std::clamp(k, 0, std::max(0, LineCount() - 1));
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int line = LineHeight();
  const int ascent = fontMetrics().ascent();
  const int x = kMargin - horizontalScrollBar()->value();
  const int first = verticalScrollBar()->value();
  // The extra line covers one partly visible at the bottom. An empty log gives -1, so the loop
  // does not run.
  const int last = std::min(LineCount() - 1, first + viewport()->height() / line + 1);
  const QPalette& colours = palette();
  for (int k = first; k <= last; ++k) {
    const int top = kMargin + (k - first) * line;
    const bool selected = anchor_ >= 0 && k >= FirstSelected() && k <= LastSelected();
    if (selected) painter.fillRect(0, top, viewport()->width(), line, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(x, top + ascent, Line(k));
  }
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // This is read before the ranges change, because a new maximum would hide whether the view stood
  // at the end.
  const bool at_end = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  UpdateScrollBars();
  if (at_end) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void LogView::mousePressEvent(QMouseEvent* event) {
  if (lines_.empty() || event->button() != Qt::LeftButton) return;
  // A press makes one line both ends of the selection; dragging moves only current_, which may
  // then lie before anchor_.
  anchor_ = current_ = LineAt(event->position().toPoint().y());
  viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
  if (anchor_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  current_ = LineAt(event->position().toPoint().y());
  viewport()->update();
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, &LogView::Copy);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(!lines_.empty());
  QAction* all = menu.addAction(QStringLiteral("Select &all"), this, &LogView::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(!lines_.empty());
  menu.exec(event->globalPos());
}

void LogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Widths measured in the old font no longer hold and the maximum can only grow, so it restarts
    // from 0 over all lines.
    widest_ = 0;
    const QFontMetrics metrics = fontMetrics();
    for (const QString& line : lines_) widest_ = std::max(widest_, metrics.horizontalAdvance(line));
    UpdateScrollBars();
  }
}

}  // namespace mirvane::qt
