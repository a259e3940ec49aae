#pragma once

#include <vector>

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>

namespace mirvane::qt {

// The processing log: read-only lines, one screen line each (never wrapped,
// scrolled sideways), only ever appended. A file can make hundreds of
// thousands of lines, so the view keeps just the lines themselves (a line
// equal to the one before shares its text) and paints only those in sight;
// appending costs no layout. Lines can be selected with the mouse (whole
// lines) and copied with Ctrl+C or the context menu; without a selection the
// whole log is copied.
class LogView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit LogView(QWidget* parent = nullptr);

  // Appends the lines and shows the last one.
  void AppendLines(const QStringList& lines);
  int LineCount() const { return static_cast<int>(lines_.size()); }
  const QString& Line(int k) const { return lines_.at(static_cast<size_t>(k)); }
  // The whole log, lines joined by '\n'.
  QString Text() const;
  // The selected lines (or all, when none is), to the clipboard.
  void Copy() const;
  void SelectAll();

  int LineHeight() const;
  // Frame and margins around the lines.
  int FrameExtent() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  static constexpr int kMargin = 4;

  void UpdateScrollBars();
  int LineAt(int y) const;
  int FirstSelected() const { return std::min(anchor_, current_); }
  int LastSelected() const { return std::max(anchor_, current_); }

  std::vector<QString> lines_;
  int widest_ = 0;  // pixels of the widest line
  int anchor_ = -1;  // selection: from the line pressed on to the one dragged to
  int current_ = -1;
};

}  // namespace mirvane::qt
