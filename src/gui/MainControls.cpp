#include "gui/MainControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

#include <vector>

#include "gui/ClickablePanel.h"
#include "gui/ElidedPanel.h"
#include "gui/GridCellDelegate.h"
#include "gui/LogView.h"
#include "gui/ThumbnailCell.h"

namespace mirvane::qt {
namespace {

constexpr int kGridRowHeight = 15;
// Picture rows the grid shows at the least and at the start; log lines the
// same. The window's start size adds what these need over the least.
constexpr int kGridLeastRows = 3;
constexpr int kLogLeastLines = 4;
constexpr int kLogStartLines = 12;

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kLime(0x00, 0xFF, 0x00);

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// The desktop's font, made bold and `extra` points larger: titles stand out
// by weight and size, never by a size of their own.
QFont Emphasised(QFont font, double extra) {
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + extra);
  font.setBold(true);
  return font;
}

ElidedPanel* StepPanel(QWidget* form, const char* name, const QColor& colour) {
  auto* panel = Named(new ElidedPanel(form), name);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::WindowText, kNavy);
  panel->setPalette(palette);
  panel->setFont(Emphasised(panel->font(), 2));
  return panel;
}

// The desktop's keys for a standard command, or `otherwise` where the
// platform names none (Quit has none on some).
QKeySequence StandardKeys(QKeySequence::StandardKey key, const QKeySequence& otherwise) {
  const QKeySequence keys(key);
  return keys.isEmpty() ? otherwise : keys;
}

QAction* Action(QWidget* form, const char* name, const QString& text, const QKeySequence& keys = {}) {
  auto* action = Named(new QAction(text, form), name);
  action->setShortcut(keys);
  return action;
}

// A button that runs `action` and shows its enabled state.
QPushButton* StepButton(QWidget* form, const char* name, const char* caption, QStyle::StandardPixmap glyph,
                        QAction* action) {
  auto* button = Named(new QPushButton(form->style()->standardIcon(glyph), QString::fromLatin1(caption), form), name);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  button->setEnabled(action->isEnabled());
  QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  return button;
}

template <typename B>
B* Option(MainControls& controls, QWidget* group, Choice choice, const char* name, const char* caption) {
  auto* button = Named(new B(QString::fromLatin1(caption), group), name);
  controls.choices[choice] = button;
  return button;
}

QLabel* StepNumber(QWidget* form, int step) {
  const QByteArray name = "Label" + QByteArray::number(step);
  auto* label = Named(new QLabel(QString::number(step) + QLatin1Char('.'), form), name.constData());
  label->setFont(Emphasised(label->font(), 1));
  return label;
}

// A row holds a line of text and its picture's thumbnail.
int GridRowHeight(const QFont& font) {
  return std::max({kGridRowHeight, QFontMetrics(font).height() + 4, ThumbnailHeight(font) + 4});
}

// Returns the size at which the grid shows every column and kGridStartRows.
QSize BuildGrid(MainControls& controls, QWidget* parent) {
  auto* grid = Named(new QTableWidget(1, kGridColumns, parent), "PictureGrid");
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  grid->setToolTip(QStringLiteral("DobleClick to view the image"));
  grid->verticalHeader()->hide();  // no fixed column
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setShowGrid(true);
  grid->setWordWrap(false);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Tab leaves the grid for the next step instead of moving the selection
  // from cell to cell; the arrow keys move it.
  grid->setTabKeyNavigation(false);
  grid->setItemDelegate(new GridCellDelegate(grid));
  grid->setItemDelegateForColumn(kThumbnailColumn, new ThumbnailCellDelegate(grid));

  // The widest texts the grid shows: each column is at least as wide as its
  // texts need at the desktop's font.
  const QStringList samples[kGridColumns] = {
      {QStringLiteral("99*")},
      {QStringLiteral("MPEG2 Video  720x 576, 29.97 fps"), QStringLiteral("MPEG4 Video  720x 576, 29.97 fps")},
      {QStringLiteral("0x00000000")},
      {QStringLiteral("9999999 B (9765.62 kB)")},
      {QStringLiteral("9999999 B (9765.62 kB)")},
  };
  const QFontMetrics metrics(grid->font());
  const QFontMetrics header_metrics(grid->horizontalHeader()->font());
  constexpr int padding = 8;  // the cells' left margin, the grid line, and some air
  const int row_height = GridRowHeight(grid->font());
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(row_height);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  int columns_width = 0;
  for (int column = 0; column < kGridColumns; ++column) {
    const QString header = QString::fromLatin1(kGridHeaders[column]);
    int width = std::max(kGridWidths[column], header_metrics.horizontalAdvance(header) + 2 * padding);
    const int before_text = column == kThumbnailColumn ? ThumbnailRoom(grid->font()) : 0;
    for (const QString& text : samples[column])
      width = std::max(width, before_text + metrics.horizontalAdvance(text) + padding);
    auto* header_item = new QTableWidgetItem(header);
    if (column == 0)
      header_item->setToolTip(QStringLiteral(
          "The picture's number. A \"*\" after it: the firmware holds a reference record that points to the "
          "picture (where it lies, how long it is); a replacement rewrites it."));
    grid->setHorizontalHeaderItem(column, header_item);
    grid->setColumnWidth(column, width);
    columns_width += width;
  }
  const int frame = 2 * grid->frameWidth();
  const int header_height = grid->horizontalHeader()->sizeHint().height();
  grid->setMinimumHeight(frame + header_height + kGridLeastRows * row_height);
  grid->setEnabled(false);
  controls.grid = grid;

  controls.popup = Named(new QMenu(grid), "PictureMenu");
  controls.view = Named(controls.popup->addAction(QStringLiteral("View")), "ViewAction");
  controls.save_video = Named(controls.popup->addAction(QStringLiteral("Save MPEG video")), "SaveVideoAction");
  controls.save_picture = Named(controls.popup->addAction(QStringLiteral("Save TGA picture")), "SaveTgaAction");
  controls.popup->addSeparator();
  controls.open_player = Named(controls.popup->addAction(QStringLiteral("Open in video player")), "OpenInPlayerAction");
  // Like the grid: nothing to act on before an analysis found pictures.
  for (QAction* action : controls.popup->actions()) action->setEnabled(false);
  return {frame + columns_width + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
          frame + header_height + kGridStartRows * row_height};
}

// One option of a group: a radio button or a check box, at its place in
// the group's grid.
struct OptionPlace {
  Choice choice;
  bool check_box;
  const char* name;
  const char* caption;
  int row, column;
  const char* tooltip;  // what the option does to the picture
};

// A group of options, disabled until a JPEG is chosen, with `checked` on.
QGroupBox* BuildOptionGroup(MainControls& c, QWidget* form, const char* title, const char* name,
                            std::initializer_list<OptionPlace> options, Choice checked) {
  auto* group = Named(new QGroupBox(QString::fromLatin1(title), form), name);
  auto* layout = new QGridLayout(group);
  for (const OptionPlace& o : options) {
    QAbstractButton* button = o.check_box ? static_cast<QAbstractButton*>(Option<QCheckBox>(c, group, o.choice, o.name, o.caption))
                                          : Option<QRadioButton>(c, group, o.choice, o.name, o.caption);
    button->setToolTip(QString::fromUtf8(o.tooltip));
    layout->addWidget(button, o.row, o.column);
  }
  c.choices[checked]->setChecked(true);
  group->setEnabled(false);
  return group;
}

QGroupBox* BuildColorGroup(MainControls& c, QWidget* form) {
  return BuildOptionGroup(c, form, "Color control", "ColorGroup",
                          {{Choice::Color24Bit, false, "Color24BitButton", "24-bit color", 0, 0,
                            "Keep the JPEG's colours as they are."},
                           {Choice::Color256, false, "Color256Button", "256 colors", 1, 0,
                            "Reduce the picture to 256 colours before it is encoded: flat areas, a smaller stream."},
                           {Choice::Color16, false, "Color16Button", "16 colors", 2, 0,
                            "Reduce the picture to 16 colours before it is encoded: a poster look, the smallest "
                            "stream."},
                           {Choice::Greyscale, true, "GreyscaleCheckBox", "Greyscale", 0, 1,
                            "Turn the picture into shades of grey before it is encoded."}},
                          Choice::Color24Bit);
}

QGroupBox* BuildOrientationGroup(MainControls& c, QWidget* form) {
  return BuildOptionGroup(c, form, "Orientation", "OrientationGroup",
                          {{Choice::NoRotate, false, "NoRotateButton", "no rotate", 0, 0,
                            "Keep the picture upright as it is."},
                           {Choice::Rotate90, false, "Rotate90Button", "Rotate 90", 1, 0,
                            "Turn the picture a quarter turn clockwise before it is fitted to the screen."},
                           {Choice::Rotate180, false, "Rotate180Button", "Rotate 180", 2, 0,
                            "Turn the picture upside down before it is fitted to the screen."},
                           {Choice::Rotate270, false, "Rotate270Button", "Rotate 270", 0, 1,
                            "Turn the picture a quarter turn anticlockwise before it is fitted to the screen."},
                           {Choice::HMirror, true, "HMirrorCheckBox", "H. mirroring", 1, 1,
                            "Mirror the picture left to right."},
                           {Choice::VMirror, true, "VMirrorCheckBox", "V. mirroring", 2, 1,
                            "Mirror the picture top to bottom."}},
                          Choice::NoRotate);
}

QGroupBox* BuildShapeGroup(MainControls& c, QWidget* form) {
  return BuildOptionGroup(c, form, "Shape on the TV", "ShapeGroup",
                          {{Choice::ShapeStretch, false, "ShapeStretchButton", "Stretch", 0, 0,
                            "Stretch the picture to the whole screen, whatever its proportions."},
                           {Choice::ShapeFit, false, "ShapeFitButton", "Fit", 1, 0,
                            "Show the whole picture in its own proportions, with black bars on the two free sides."},
                           {Choice::ShapeFill, false, "ShapeFillButton", "Fill", 2, 0,
                            "Fill the screen in the picture's own proportions, cutting what overflows evenly from "
                            "both ends."}},
                          Choice::ShapeStretch);
}

// The log shows fixed-format lines (addresses, sizes, separator lines): one
// text line is one screen line, in a fixed-pitch font, scrolled sideways
// when the window is narrower. `start_height` shows kLogStartLines.
LogView* BuildLog(QWidget* form, int& start_height) {
  auto* log = Named(new LogView(form), "LogView");
  log->setAcceptDrops(false);  // a dropped file goes to the window
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (fixed.pointSizeF() > 0 && form->font().pointSizeF() > 0) fixed.setPointSizeF(form->font().pointSizeF());
  log->setFont(fixed);
  QPalette palette = log->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, Qt::black);
    palette.setColor(group, QPalette::Text, kLime);
  }
  log->setPalette(palette);
  const int line = log->LineHeight();
  const int frame = log->FrameExtent();
  const int scroll_bar = log->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  log->setMinimumHeight(frame + scroll_bar + kLogLeastLines * line);
  start_height = frame + scroll_bar + kLogStartLines * line;
  return log;
}

// A menu bar item that triggers `action` (an item of the grid's popup) and
// shows its enabled state.
QAction* MenuItemOf(QWidget* form, QAction* action, const char* name, const QString& text, const QKeySequence& keys) {
  QAction* item = Action(form, name, text, keys);
  item->setEnabled(action->isEnabled());
  QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
  QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
  return item;
}

void BuildMenus(MainControls& c, QWidget* form) {
  c.menu_bar = Named(new QMenuBar(form), "MenuBar");

  QMenu* file = Named(c.menu_bar->addMenu(QStringLiteral("&File")), "FileMenu");
  file->addAction(c.open_firmware_action);
  file->addAction(c.open_image_action);
  file->addAction(c.replace_action);
  c.show_result_action = Action(form, "ShowResultAction", QStringLiteral("S&how the result before writing"));
  c.show_result_action->setCheckable(true);
  c.show_result_action->setChecked(true);
  c.show_result_action->setToolTip(QStringLiteral(
      "Before the firmware is written, show the new picture as the TV will show it, beside the photo, with Write "
      "and Cancel"));
  file->addAction(c.show_result_action);
  c.recent_menu = Named(file->addMenu(QStringLiteral("Recent &firmware")), "RecentMenu");
  c.recent_menu->setEnabled(false);
  c.restore_action = Action(form, "RestoreAction", QStringLiteral("Re&store Original Firmware\u2026"));
  c.restore_action->setToolTip(
      QStringLiteral("Put the original firmware that a replacement kept beside the file back in its place"));
  // There is something to restore only once a firmware has been analysed.
  c.restore_action->setEnabled(c.open_image_action->isEnabled());
  QObject::connect(c.open_image_action, &QAction::enabledChanged, c.restore_action, &QAction::setEnabled);
  file->addAction(c.restore_action);
  file->addSeparator();
  c.quit_action =
      Action(form, "QuitAction", QStringLiteral("&Quit"), StandardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
  c.quit_action->setMenuRole(QAction::QuitRole);
  file->addAction(c.quit_action);

  // No Ctrl+S or Ctrl+P: these save or print a document, and the picture
  // commands do neither.
  QMenu* picture = Named(c.menu_bar->addMenu(QStringLiteral("&Picture")), "PictureBarMenu");
  c.view_item = MenuItemOf(form, c.view, "ViewItem", QStringLiteral("&View"), Qt::CTRL | Qt::Key_Return);
  c.save_video_item = MenuItemOf(form, c.save_video, "SaveVideoItem", QStringLiteral("Save &MPEG video\u2026"),
                                 Qt::CTRL | Qt::Key_E);
  c.save_picture_item = MenuItemOf(form, c.save_picture, "SaveTgaItem", QStringLiteral("Save TGA &picture\u2026"),
                                   Qt::CTRL | Qt::SHIFT | Qt::Key_E);
  c.open_player_item = MenuItemOf(form, c.open_player, "OpenInPlayerItem", QStringLiteral("Open in video p&layer"),
                                  Qt::CTRL | Qt::SHIFT | Qt::Key_Return);
  picture->addActions({c.view_item, c.save_video_item, c.save_picture_item});
  picture->addSeparator();
  picture->addAction(c.open_player_item);

  QMenu* help = Named(c.menu_bar->addMenu(QStringLiteral("&Help")), "HelpMenu");
  c.help_action = Action(form, "HelpAction", QStringLiteral("Mirvane &Help"), QKeySequence::HelpContents);
  help->addAction(c.help_action);
  c.about_action = Action(form, "AboutAction", QStringLiteral("&About Mirvane"));
  c.about_action->setMenuRole(QAction::AboutRole);
  help->addAction(c.about_action);
}

// Where the window starts: the least size the layout allows once the grid
// asks for every column and a few more rows and the log for more lines,
// within the screen. The window can then be made as small as the controls
// allow.
QSize StartSize(QWidget* form, const MainControls& c, QSize grid_start, int log_start) {
  const QSize grid_least = c.grid->minimumSize();
  const QSize log_least = c.log->minimumSize();
  const auto least_size = [form, &c] {
    // Each widget's layout is asked again, and the widget's least size
    // reaches the layout around it; the splitter is no layout and passes
    // its children's on only when told.
    for (QLayout* layout : form->findChildren<QLayout*>()) {
      layout->invalidate();
      if (QWidget* owner = layout->parentWidget(); owner && owner != form) owner->updateGeometry();
    }
    c.splitter->updateGeometry();
    form->layout()->invalidate();
    form->layout()->activate();
    return form->layout()->totalMinimumSize();
  };
  c.grid->setMinimumSize(grid_start.expandedTo(grid_least));
  c.log->setMinimumSize(QSize(log_least.width(), std::max(log_least.height(), log_start)));
  QSize size = least_size();
  // The split starts where each side shows what it asked for.
  const QList<int> split = {c.splitter->widget(0)->minimumSizeHint().height(),
                            c.splitter->widget(1)->minimumSizeHint().height()};
  c.grid->setMinimumSize(grid_least);
  c.log->setMinimumSize(log_least);
  const QSize least = least_size();
  if (const QScreen* screen = form->screen()) size = size.boundedTo(screen->availableGeometry().size());
  c.splitter->setSizes(split);
  return size.expandedTo(least);
}

}  // namespace

MainControls BuildMainControls(QWidget* form) {
  MainControls c;
  c.open_firmware_action = Action(form, "OpenFirmwareAction", QStringLiteral("&Open firmware\u2026"), QKeySequence::Open);
  c.open_image_action = Action(form, "OpenImageAction", QStringLiteral("Open &replacement image\u2026"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  c.open_image_action->setEnabled(false);
  c.replace_action = Action(form, "ReplaceAction", QStringLiteral("Re&place"), QKeySequence(Qt::CTRL | Qt::Key_R));
  c.replace_action->setEnabled(false);

  auto* steps = new QGridLayout;
  steps->setColumnStretch(2, 1);

  // 1. The firmware, with the search's progress under its name.
  c.open_firmware =
      StepButton(form, "OpenFirmwareButton", "Open Firmware file", QStyle::SP_DialogOpenButton, c.open_firmware_action);
  c.firmware_panel = StepPanel(form, "FirmwarePanel", kSkyBlue);
  c.progress = Named(new QProgressBar(form), "ProgressBar");
  c.progress->setRange(0, 100);
  c.progress->setValue(0);
  c.progress->setTextVisible(false);
  c.progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  steps->addWidget(StepNumber(form, 1), 0, 0);
  steps->addWidget(c.open_firmware, 0, 1);
  steps->addWidget(c.firmware_panel, 0, 2);
  steps->addWidget(c.progress, 1, 2);

  // 2. The pictures found.
  auto* frame = Named(new QGroupBox(QStringLiteral("Choose the picture you want to replace"), form), "RadioGroup1");
  const QSize grid_start = BuildGrid(c, frame);
  (new QVBoxLayout(frame))->addWidget(c.grid);
  steps->addWidget(StepNumber(form, 2), 2, 0, Qt::AlignTop);
  steps->addWidget(frame, 2, 1, 1, 2);
  steps->setRowStretch(2, 1);

  // 3. The replacement file.
  c.open_image = StepButton(form, "OpenImageButton", "Open Image file", QStyle::SP_FileIcon, c.open_image_action);
  c.source_panel = StepPanel(form, "SourcePanel", kMoneyGreen);
  steps->addWidget(StepNumber(form, 3), 3, 0);
  steps->addWidget(c.open_image, 3, 1);
  steps->addWidget(c.source_panel, 3, 2);

  // 4. The replacement and its options.
  c.replace = StepButton(form, "ReplaceButton", "Replace Image", QStyle::SP_BrowserReload, c.replace_action);
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  c.use_spare = Named(new QCheckBox(QStringLiteral("Use Spare space"), form), "UseSpareCheckBox");
  c.use_spare->setChecked(true);
  c.use_spare->setEnabled(false);
  c.use_spare->setToolTip(QStringLiteral(
      "Let the new picture also take the spare bytes after the old one, up to what follows it in the flash. "
      "Untick to keep the new picture within the old picture's length."));
  c.choices[Choice::UseSpareSpace] = c.use_spare;
  auto* replace_column = new QVBoxLayout;
  replace_column->addWidget(c.replace);
  replace_column->addWidget(c.use_spare);
  replace_column->addStretch();
  c.color_group = BuildColorGroup(c, form);
  c.orientation_group = BuildOrientationGroup(c, form);
  c.shape_group = BuildShapeGroup(c, form);
  auto* options = new QHBoxLayout;
  options->addWidget(c.color_group);
  options->addWidget(c.orientation_group);
  options->addWidget(c.shape_group);
  options->addStretch();
  steps->addWidget(StepNumber(form, 4), 4, 0, Qt::AlignTop);
  steps->addLayout(replace_column, 4, 1);
  steps->addLayout(options, 4, 2);

  // The processing log, and the Cancel button beside its caption while a
  // command runs. They lie outside the work area: the log can be scrolled and
  // the command cancelled while the steps are disabled.
  auto* log_caption = new QHBoxLayout;
  log_caption->addWidget(Named(new QLabel(QStringLiteral("Processing log:"), form), "LogLabel"));
  log_caption->addStretch();
  c.cancel = Named(new QPushButton(QStringLiteral("Cancel"), form), "CancelButton");
  c.cancel->setToolTip(QStringLiteral("Stop the running command (Escape)"));
  c.cancel->hide();
  log_caption->addWidget(c.cancel);
  int log_start = 0;
  c.log = BuildLog(form, log_start);
  auto* log_area = Named(new QWidget(form), "LogArea");
  auto* log_column = new QVBoxLayout(log_area);
  log_column->setContentsMargins(0, 0, 0, 0);
  log_column->addLayout(log_caption);
  log_column->addWidget(c.log, 1);

  // The status line: the About panel and the version.
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  c.about_panel = Named(
      new ClickablePanel(QStringLiteral("Program for replacing backgrounds in Zoran`s Vaddis\u00AE DVDs."), form),
      "AboutPanel");
  c.about_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  c.about_panel->setIndent(3);
  c.about_panel->setToolTip(QStringLiteral("Click to view info"));
  c.version_panel = Named(new QLabel(QStringLiteral("v " MIRVANE_VERSION), form), "VersionPanel");
  c.version_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  c.version_panel->setIndent(4);
  c.version_panel->setAlignment(Qt::AlignCenter);
  c.status_text = Named(new ElidedPanel(form), "StatusText");
  c.status_text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  c.status_text->setIndent(3);
  c.status_bar = Named(new QStatusBar(form), "StatusBar");
  c.status_bar->addWidget(c.about_panel);
  c.status_bar->addWidget(c.status_text, 1);
  c.status_bar->addPermanentWidget(c.version_panel);

  BuildMenus(c, form);
  c.work_area = Named(new QWidget(form), "WorkArea");
  steps->setContentsMargins(0, 0, 0, 0);
  c.work_area->setLayout(steps);
  c.splitter = Named(new QSplitter(Qt::Vertical, form), "Splitter");
  c.splitter->addWidget(c.work_area);
  c.splitter->addWidget(log_area);
  c.splitter->setChildrenCollapsible(false);
  c.splitter->setStretchFactor(0, 1);
  c.splitter->setStretchFactor(1, 1);
  auto* window = new QVBoxLayout(form);
  window->setMenuBar(c.menu_bar);
  window->addWidget(c.splitter, 1);
  window->addWidget(c.status_bar);

  // Tab follows the steps: a group's radio buttons take one stop (the
  // checked one), the arrow keys choose among them.
  const std::vector<QWidget*> tab_order = {
      c.open_firmware, c.grid, c.open_image, c.replace, c.use_spare,
      c.choices[Choice::Color24Bit], c.choices[Choice::Color256], c.choices[Choice::Color16], c.choices[Choice::Greyscale],
      c.choices[Choice::NoRotate], c.choices[Choice::Rotate90], c.choices[Choice::Rotate180], c.choices[Choice::Rotate270],
      c.choices[Choice::HMirror], c.choices[Choice::VMirror], c.choices[Choice::ShapeStretch],
      c.choices[Choice::ShapeFit], c.choices[Choice::ShapeFill], c.cancel, c.log};
  for (size_t k = 1; k < tab_order.size(); ++k) QWidget::setTabOrder(tab_order[k - 1], tab_order[k]);

  form->resize(StartSize(form, c, grid_start, log_start));
  return c;
}

ReplaceOptions ReadReplaceOptions(const MainControls& controls) {
  const auto on = [&](Choice choice) { return controls.choices.at(choice)->isChecked(); };
  using Colors = ConversionChoices::Colors;
  ReplaceOptions options;
  options.use_spare = on(Choice::UseSpareSpace);
  ConversionChoices& c = options.conversion;
  c.colors = on(Choice::Color256) ? Colors::Palette256 : on(Choice::Color16) ? Colors::Palette16 : Colors::Full24Bit;
  c.greyscale = on(Choice::Greyscale);
  c.rotation = on(Choice::Rotate90) ? 90 : on(Choice::Rotate180) ? 180 : on(Choice::Rotate270) ? 270 : 0;
  c.hmirror = on(Choice::HMirror);
  c.vmirror = on(Choice::VMirror);
  c.shape = on(Choice::ShapeFit) ? PictureShape::Fit : on(Choice::ShapeFill) ? PictureShape::Fill : PictureShape::Stretch;
  options.show_result = controls.show_result_action->isChecked();
  return options;
}

}  // namespace mirvane::qt
