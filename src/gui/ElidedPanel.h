#pragma once

#include <QLabel>

namespace mirvane::qt {

// A lowered one-line text panel whose text may be longer than the room it
// gets: it shows what fits, with an ellipsis in the middle (a file name keeps
// its start and its extension), and the whole text in its tooltip. Its size
// never depends on the text, so a long name cannot widen the window.
class ElidedPanel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedPanel(QWidget* parent);

  // Sets the whole text; text() returns it as given.
  void SetFullText(const QString& text);
  // What the panel shows at its present width.
  QString ShownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

}  // namespace mirvane::qt
