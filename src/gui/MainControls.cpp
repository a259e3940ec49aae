#include "gui/MainControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>

#include "gui/ClickablePanel.h"
#include "gui/FitText.h"
#include "gui/GridCellDelegate.h"

namespace mirvane::qt {
namespace {

constexpr int kClientSize = 499;
constexpr int kGridRowHeight = 15;

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kLime(0x00, 0xFF, 0x00);

template <typename W>
W* Place(W* widget, const char* name, int x, int y, int width, int height) {
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(x, y, width, height);
  return widget;
}

// A widget sized by its text, then made to fit the room it is given.
template <typename W>
W* PlaceFitted(W* widget, const char* name, int x, int y, int width, int height) {
  Place(widget, name, x, y, width, height);
  FitWidget(widget, width, height);
  return widget;
}

QFont Sized(QFont font, double points, bool bold) {
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QLabel* LoweredPanel(QWidget* form, const char* name, int x, int y, int width, int height) {
  auto* panel = Place(new QLabel(form), name, x, y, width, height);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setIndent(4);
  return panel;
}

QLabel* StepPanel(QWidget* form, const char* name, int x, int y, const QColor& colour) {
  QLabel* panel = LoweredPanel(form, name, x, y, 337, 25);
  panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::WindowText, kNavy);
  panel->setPalette(palette);
  panel->setFont(Sized(panel->font(), 12, true));
  return panel;
}

QPushButton* StepButton(QWidget* form, const char* name, const char* caption, QStyle::StandardPixmap glyph,
                        int y) {
  auto* button = new QPushButton(form->style()->standardIcon(glyph), QString::fromLatin1(caption), form);
  return PlaceFitted(button, name, 24, y, 129, 25);
}

// A check box or radio button at its place inside a group.
template <typename B>
B* Option(MainControls& controls, QWidget* group, Choice choice, const char* name, const char* caption,
          int x, int y, int width) {
  auto* button = PlaceFitted(new B(QString::fromLatin1(caption), group), name, x, y, width, 16);
  controls.choices[choice] = button;
  return button;
}

void BuildGrid(MainControls& controls, QWidget* form) {
  auto* grid = Place(new QTableWidget(1, kGridColumns, form), "PictureGrid", 28, 56, 464, 121);
  grid->setToolTip(QStringLiteral("DobleClick to view the image"));
  grid->verticalHeader()->hide();  // no fixed column
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setShowGrid(true);
  grid->setWordWrap(false);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  grid->setItemDelegate(new GridCellDelegate(grid));

  // The widest texts the grid shows, each inside its column's width.
  const QStringList samples[kGridColumns] = {
      {QStringLiteral("9*")},
      {QStringLiteral("MPEG2 Video  720x 576, 29.97 fps")},
      {QStringLiteral("0x00000000")},
      {QStringLiteral("999999 B (976.56 kB)")},
      {QStringLiteral("999999 B (976.56 kB)")},
  };
  QFont font = grid->font();
  constexpr int padding = 3;  // the cells' left margin and the grid line
  for (int column = 0; column < kGridColumns; ++column) {
    QStringList texts = samples[column];
    texts << QString::fromLatin1(kGridHeaders[column]);
    const QFont fitting = FontFitting(grid->font(), texts, kGridWidths[column] - padding);
    if (fitting.pointSizeF() < font.pointSizeF()) font = fitting;
  }
  grid->setFont(font);
  grid->horizontalHeader()->setFont(font);

  const int row_height = std::max(kGridRowHeight, QFontMetrics(font).height() + 2);
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(row_height);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setFixedHeight(row_height);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < kGridColumns; ++column) {
    grid->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromLatin1(kGridHeaders[column])));
    grid->setColumnWidth(column, kGridWidths[column]);
  }
  grid->setEnabled(false);
  controls.grid = grid;

  controls.popup = new QMenu(grid);
  controls.popup->setObjectName(QStringLiteral("PictureMenu"));
  controls.view = controls.popup->addAction(QStringLiteral("View"));
  controls.view->setObjectName(QStringLiteral("ViewAction"));
  controls.save_video = controls.popup->addAction(QStringLiteral("Save MPEG video"));
  controls.save_video->setObjectName(QStringLiteral("SaveVideoAction"));
  controls.save_picture = controls.popup->addAction(QStringLiteral("Save TGA picture"));
  controls.save_picture->setObjectName(QStringLiteral("SaveTgaAction"));
}

void BuildOptionGroups(MainControls& c, QWidget* form) {
  c.color_group = PlaceFitted(new QGroupBox(QStringLiteral("Color control"), form), "ColorGroup", 160, 224, 161, 65);
  Option<QRadioButton>(c, c.color_group, Choice::Color24Bit, "Color24BitButton", "24-bit color", 6, 14, 82)
      ->setChecked(true);
  Option<QRadioButton>(c, c.color_group, Choice::Color256, "Color256Button", "256 colors", 6, 30, 82);
  Option<QRadioButton>(c, c.color_group, Choice::Color16, "Color16Button", "16 colors", 6, 46, 82);
  Option<QCheckBox>(c, c.color_group, Choice::Greyscale, "GreyscaleCheckBox", "Greyscale", 88, 14, 70);
  c.color_group->setEnabled(false);

  c.orientation_group =
      PlaceFitted(new QGroupBox(QStringLiteral("Orientation"), form), "OrientationGroup", 320, 224, 177, 65);
  Option<QRadioButton>(c, c.orientation_group, Choice::NoRotate, "NoRotateButton", "no rotate", 6, 14, 80)
      ->setChecked(true);
  Option<QRadioButton>(c, c.orientation_group, Choice::Rotate90, "Rotate90Button", "Rotate 90", 6, 30, 80);
  Option<QRadioButton>(c, c.orientation_group, Choice::Rotate180, "Rotate180Button", "Rotate 180", 6, 46, 80);
  Option<QRadioButton>(c, c.orientation_group, Choice::Rotate270, "Rotate270Button", "Rotate 270", 90, 14, 84);
  Option<QCheckBox>(c, c.orientation_group, Choice::HMirror, "HMirrorCheckBox", "H. mirroring", 90, 30, 84);
  Option<QCheckBox>(c, c.orientation_group, Choice::VMirror, "VMirrorCheckBox", "V. mirroring", 90, 46, 84);
  c.orientation_group->setEnabled(false);
}

void BuildLog(MainControls& c, QWidget* form) {
  PlaceFitted(new QLabel(QStringLiteral("Processing log:"), form), "LogLabel", 32, 282, 200, 14);
  c.log = Place(new QPlainTextEdit(form), "LogView", 24, 296, 473, 185);
  c.log->setReadOnly(true);
  c.log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette palette = c.log->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, Qt::black);
    palette.setColor(group, QPalette::Text, kLime);
  }
  c.log->setPalette(palette);
}

}  // namespace

MainControls BuildMainControls(QWidget* form) {
  form->setFixedSize(kClientSize, kClientSize);
  MainControls c;

  const int step_tops[] = {8, 40, 192, 232};
  for (int k = 0; k < 4; ++k) {
    const QByteArray name = "Label" + QByteArray::number(k + 1);
    auto* label = new QLabel(QString::number(k + 1) + QLatin1Char('.'), form);
    label->setFont(Sized(label->font(), 10, true));
    PlaceFitted(label, name.constData(), 6, step_tops[k], 18, 20);
  }

  c.open_firmware = StepButton(form, "OpenFirmwareButton", "Open Firmware file", QStyle::SP_DialogOpenButton, 8);
  c.firmware_panel = StepPanel(form, "FirmwarePanel", 160, 8, kSkyBlue);
  c.progress = Place(new QProgressBar(form), "ProgressBar", 160, 32, 337, 9);
  c.progress->setRange(0, 100);
  c.progress->setValue(0);
  c.progress->setTextVisible(false);

  auto* frame = PlaceFitted(new QGroupBox(QStringLiteral("Choose the picture you want to replace"), form),
                            "RadioGroup1", 24, 40, 473, 145);
  frame->lower();
  BuildGrid(c, form);

  c.open_image = StepButton(form, "OpenImageButton", "Open Image file", QStyle::SP_FileIcon, 192);
  c.open_image->setEnabled(false);
  c.source_panel = StepPanel(form, "SourcePanel", 160, 192, kMoneyGreen);

  c.replace = StepButton(form, "ReplaceButton", "Replace Image", QStyle::SP_BrowserReload, 232);
  c.replace->setEnabled(false);
  c.use_spare = PlaceFitted(new QCheckBox(QStringLiteral("Use Spare space"), form), "UseSpareCheckBox", 32, 259, 113, 17);
  c.use_spare->setChecked(true);
  c.use_spare->setEnabled(false);
  c.choices[Choice::UseSpareSpace] = c.use_spare;
  BuildOptionGroups(c, form);

  BuildLog(c, form);

  c.about_panel = new ClickablePanel(
      QStringLiteral("Program for replacing backgrounds in Zoran`s Vaddis\u00AE DVDs."), form);
  c.about_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  c.about_panel->setIndent(3);
  c.about_panel->setToolTip(QStringLiteral("Click to view info"));
  PlaceFitted(c.about_panel, "AboutPanel", 2, 480, 325, 17);
  c.version_panel = LoweredPanel(form, "VersionPanel", 328, 480, 41, 17);
  c.version_panel->setText(QStringLiteral("v 2.2b5"));
  c.version_panel->setAlignment(Qt::AlignCenter);
  FitWidget(c.version_panel, 41, 17);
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
  return options;
}

}  // namespace mirvane::qt
