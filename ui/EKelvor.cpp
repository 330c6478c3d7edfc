#include "ui/EKelvor.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <array>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "calc/drive_parameters.h"
#include "calc/fault_check.h"
#include "design/evaluate_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "ui/drive_sketch.h"
#include "ui/window_look.h"

namespace kelvor {
namespace {

const QString ReadyText = QStringLiteral("Готов ...");
const QString WaitText = QStringLiteral("Ждите ...");

// --- Layout. Positions and sizes in pixels, relative to the parent's client area. ---

struct GroupBoxRow {
  const char* name;
  QRect geometry;
  const char* title;
  QColor titleColor;  // invalid: the window's text colour
};
const GroupBoxRow GroupBoxes[] = {
    {"GroupBox1", {184, 8, 249, 73}, "Программа Kelvor V1.0:", QColor(128, 0, 128)},
    {"GroupBox2", {448, 8, 153, 73}, "Контактная информация:", QColor(128, 0, 0)},
    {"GroupBox5", {184, 96, 201, 73}, "Остаточная индукция Br, Тл:", {}},
    {"GroupBox6", {400, 96, 201, 73}, "Фактор упаковки Lambda:", {}},
    {"GroupBox3", {16, 176, 289, 161}, "Параметры кольцевого магнита:", {}},
    {"GroupBox4", {320, 176, 281, 73}, "Параметры источника питания:", {}},
    {"GroupBox8", {320, 256, 281, 217}, "Расчетные значения:", {}},
    {"GroupBox7", {16, 344, 289, 217}, "Параметры дифференциального соленоида:", {}},
};

enum class LabelStyle { Plain, Black, BlackCentred, BlackSizedToText };
struct LabelRow {
  const char* name;
  const char* parent;
  QRect geometry;
  const char* caption;
  LabelStyle style;
};
// The project keeps no contact person, mailbox or web site, and the contact lines say so.
const LabelRow Labels[] = {
    {"Label5", "GroupBox1", {8, 16, 233, 13}, "Магнитоэлектрический привод:", LabelStyle::BlackCentred},
    {"Label9", "GroupBox1", {8, 32, 233, 13}, "кольцевой (цилиндрический) магнит", LabelStyle::BlackCentred},
    {"Label4", "GroupBox1", {8, 48, 233, 13}, "в дифференциальном соленоиде", LabelStyle::BlackCentred},
    {"Label1", "GroupBox2", {8, 16, 0, 13}, "Проект Kelvor", LabelStyle::BlackSizedToText},
    {"Label2", "GroupBox2", {8, 32, 0, 13}, "E-mail: нет", LabelStyle::BlackSizedToText},
    {"Label3", "GroupBox2", {8, 48, 0, 13}, "URL: нет", LabelStyle::BlackSizedToText},
    {"Label6", "GroupBox5", {8, 16, 168, 13}, "Феррит бария, стронция 0.2 - 0.4", LabelStyle::Plain},
    {"Label7", "GroupBox5", {8, 32, 131, 13}, "Самарий-кобальт 0.8 - 1.0", LabelStyle::Plain},
    {"Label8", "GroupBox5", {8, 48, 144, 13}, "Неодим-железо-бор 1.0 - 1.2", LabelStyle::Plain},
    {"Label10", "GroupBox6", {8, 16, 126, 13}, "Намотка внавал 0.5 - 0.6", LabelStyle::Plain},
    {"Label11", "GroupBox6", {8, 32, 159, 13}, "Намотка виток к витку 0.6 - 0.7", LabelStyle::Plain},
    {"Label12", "GroupBox6", {8, 48, 122, 13}, "Намотка шиной 0.7 - 0.8", LabelStyle::Plain},
    {"Label13", "GroupBox3", {8, 16, 195, 13}, "(для цилиндрического магнита D1 = 0)", LabelStyle::Plain},
    {"Label32",
     "GroupBox7",
     {8, 16, 232, 13},
     "Дифф. соленоид состоит из двух одинаковых",
     LabelStyle::Plain},
    {"Label35",
     "GroupBox7",
     {8, 32, 242, 13},
     "катушек со встречным направлением намотки,",
     LabelStyle::Plain},
    {"Label36", "GroupBox7", {8, 48, 224, 13}, "катушки включены в цепь последовательно", LabelStyle::Plain},
};

// Where each input and result field sits: an edit box (65 x 21) with its label to the right (13 pixels high).
// The field's name, default text and label caption come from FormInputs and FormResults; the rows follow
// their order, keyed by the control's name, which the compiler checks below.
struct EditPlacement {
  QLineEdit* TfmKelvor::*edit;
  std::string_view control;
  const char* parent;
  QPoint position;
  const char* labelName;
  QPoint labelPosition;
  int labelWidth;
};
constexpr std::array<EditPlacement, 13> InputPlacements = {{
    {&TfmKelvor::eD1, "eD1", "GroupBox3", {8, 32}, "Label14", {80, 40}, 132},
    {&TfmKelvor::eD2, "eD2", "GroupBox3", {8, 56}, "Label15", {80, 64}, 167},
    {&TfmKelvor::eh, "eh", "GroupBox3", {8, 80}, "Label16", {80, 88}, 106},
    {&TfmKelvor::eBr, "eBr", "GroupBox3", {8, 104}, "Label17", {80, 112}, 141},
    {&TfmKelvor::edz, "edz", "GroupBox3", {8, 128}, "Label30", {80, 136}, 169},
    {&TfmKelvor::eR1, "eR1", "GroupBox7", {8, 64}, "Label18", {80, 72}, 128},
    {&TfmKelvor::eR2, "eR2", "GroupBox7", {8, 88}, "Label19", {80, 96}, 114},
    {&TfmKelvor::eHH, "eHH", "GroupBox7", {8, 112}, "Label20", {80, 120}, 141},
    {&TfmKelvor::eSS, "eSS", "GroupBox7", {8, 136}, "Label37", {80, 144}, 177},
    {&TfmKelvor::eDD, "eDD", "GroupBox7", {8, 160}, "Label21", {80, 168}, 116},
    {&TfmKelvor::eLambda, "eLambda", "GroupBox7", {8, 184}, "Label22", {80, 192}, 152},
    {&TfmKelvor::eFREQ, "eFREQ", "GroupBox4", {8, 16}, "Label23", {80, 24}, 60},
    {&TfmKelvor::eEd, "eEd", "GroupBox4", {8, 40}, "Label24", {80, 48}, 150},
}};
constexpr std::array<EditPlacement, 8> ResultPlacements = {{
    {&TfmKelvor::eN, "eN", "GroupBox8", {8, 16}, "Label31", {80, 24}, 161},
    {&TfmKelvor::eR, "eR", "GroupBox8", {8, 40}, "Label25", {80, 48}, 191},
    {&TfmKelvor::eL, "eL", "GroupBox8", {8, 64}, "Label26", {80, 72}, 186},
    {&TfmKelvor::eId, "eId", "GroupBox8", {8, 88}, "Label27", {80, 96}, 182},
    {&TfmKelvor::eP, "eP", "GroupBox8", {8, 112}, "Label28", {80, 120}, 148},
    {&TfmKelvor::eF, "eF", "GroupBox8", {8, 136}, "Label29", {80, 144}, 193},
    {&TfmKelvor::eK1, "eK1", "GroupBox8", {8, 160}, "Label34", {80, 168}, 149},
    {&TfmKelvor::eK2, "eK2", "GroupBox8", {8, 184}, "Label33", {80, 192}, 183},
}};

template <std::size_t count, typename Fields>
constexpr bool FollowsFormOrder(const std::array<EditPlacement, count>& placements, const Fields& fields) {
  if (placements.size() != fields.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (placements[i].control != fields[i].control) return false;
  }
  return true;
}
static_assert(FollowsFormOrder(InputPlacements, FormInputs), "one placement per input, in their order");
static_assert(FollowsFormOrder(ResultPlacements, FormResults), "one placement per result, in their order");

constexpr QSize EditSize(65, 21);
constexpr int LabelHeight = 13;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An edit box with no length limit: QLineEdit otherwise keeps 32,767 characters and silently cuts a longer
// text, typed, pasted or set, which would then be read as another number.
QLineEdit* NewEditBox(const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setText(text);
  return edit;
}

// Enter or keypad Enter with Shift, Ctrl or Alt held: a key that clicks no button.
bool IsModifiedEnter(const QKeyEvent& event) {
  return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
         (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

}  // namespace

TfmKelvor::TfmKelvor(char decimalSeparator, QWidget* parent)
    : QDialog(parent), decimalSeparator_(decimalSeparator) {
  setObjectName(QStringLiteral("fmKelvor"));
  BuildControls();
  connect(bProcess, &QPushButton::clicked, this, [this] { RunCommand([this] { bProcessClick(); }); });
  connect(bClear, &QPushButton::clicked, this, [this] { RunCommand([this] { bClearClick(); }); });
  connect(bbExit, &QPushButton::clicked, this, &QWidget::close);
}

void TfmKelvor::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) || IsModifiedEnter(*event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TfmKelvor::eventFilter(QObject* watched, QEvent* event) {
  // A push button clicks itself on Enter whatever modifiers are held; only a plain Enter may click it.
  if (event->type() == QEvent::KeyPress && IsModifiedEnter(*static_cast<QKeyEvent*>(event))) return true;
  if (watched == windowHandle() && event->type() == QEvent::Expose && centreWhenExposed_) {
    centreWhenExposed_ = false;
    windowHandle()->removeEventFilter(this);
    CentreFrameOnScreen();
  }
  return QDialog::eventFilter(watched, event);
}

// Qt places a dialog before it is shown, guessing the size of a frame the window manager has not drawn yet,
// and misses the centre by the error of that guess. A window manager frames the window before it maps it, so
// by the first exposure the frame is known, and so is the frame's absence where no window manager runs.
void TfmKelvor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (centreWhenExposed_ && windowHandle() != nullptr) windowHandle()->installEventFilter(this);
}

void TfmKelvor::CentreFrameOnScreen() {
  // The margins come from the window system. The widget's own record of its frame may still hold the guess,
  // so the client area is placed where the centred frame puts it, rather than the frame moved.
  const QMargins margins = windowHandle()->frameMargins();
  QRect frame(QPoint(), size().grownBy(margins));
  frame.moveCenter(screen()->availableGeometry().center());
  setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), size()));
}

void TfmKelvor::SetErrorPresenter(ErrorPresenter presenter) {
  errorPresenter_ = std::move(presenter);
}

void TfmKelvor::bProcessClick() {
  // Every text is converted before anything is written, so a bad text leaves the whole window as it was.
  DriveParameters parameters;
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    const QString text = (this->*InputPlacements[i].edit)->text();
    parameters.*FormInputs[i].field = ParseNumber(text.toStdString(), decimalSeparator_);
  }
  const DesignOutcome outcome = EvaluateDesign(parameters, [this] { eReady->setText(WaitText); });
  switch (outcome.kind) {
    case DesignOutcome::Kind::BrokenRule:
      eReady->setText(FromUtf8(outcome.message));
      ClearResults();
      return;
    case DesignOutcome::Kind::FloatingPointFault:
      throw FloatingPointError(outcome.fault);  // leaves "Ждите ..." and the old results
    case DesignOutcome::Kind::Calculated:
      break;
  }
  for (std::size_t i = 0; i < FormResults.size(); ++i) {
    const std::string text = FormatResult(outcome.results.*FormResults[i].field, decimalSeparator_);
    (this->*ResultPlacements[i].edit)->setText(QString::fromStdString(text));
  }
  eReady->setText(ReadyText);
}

void TfmKelvor::bClearClick() {
  ClearResults();
  eReady->setText(ReadyText);
}

void TfmKelvor::ClearResults() {
  for (const EditPlacement& place : ResultPlacements) (this->*place.edit)->clear();
}

template <typename Command>
void TfmKelvor::RunCommand(Command command) {
  try {
    command();
  } catch (const std::exception& error) {
    errorPresenter_(MakeErrorBox(QCoreApplication::applicationName(), QString::fromUtf8(error.what())));
  } catch (...) {
    errorPresenter_(MakeErrorBox(QCoreApplication::applicationName(), QStringLiteral("Unknown error")));
  }
}

void TfmKelvor::BuildControls() {
  // A fixed single border with the system menu and minimise, no maximise; centred when first shown.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Kelvor V1.0 Demo"));
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
  setFont(WindowFont());
  setFixedSize(617, 573);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(16, 16, 153, 153);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // drawn unscaled from the top-left corner
  Image1->setPixmap(QPixmap::fromImage(DriveSketch()));

  for (const GroupBoxRow& row : GroupBoxes) {
    auto* box = new QGroupBox(QString::fromUtf8(row.title), this);
    box->setObjectName(QString::fromUtf8(row.name));
    box->setGeometry(row.geometry);
    if (row.titleColor.isValid()) SetTextColor(box, row.titleColor);
  }
  auto groupBox = [this](const char* name) { return findChild<QGroupBox*>(QString::fromUtf8(name)); };

  for (const LabelRow& row : Labels) {
    auto* label = new QLabel(QString::fromUtf8(row.caption), groupBox(row.parent));
    label->setObjectName(QString::fromUtf8(row.name));
    label->setGeometry(row.geometry);
    if (row.style != LabelStyle::Plain) SetTextColor(label, Qt::black);
    if (row.style == LabelStyle::BlackCentred) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (row.style == LabelStyle::BlackSizedToText) {
      label->adjustSize();
      label->move(row.geometry.topLeft());
    }
  }

  auto addEdit = [&](const EditPlacement& place, std::string_view text, std::string_view caption) {
    QGroupBox* parent = groupBox(place.parent);
    QLineEdit* edit = NewEditBox(FromUtf8(text), parent);
    edit->setObjectName(FromUtf8(place.control));
    edit->setGeometry(QRect(place.position, EditSize));
    this->*place.edit = edit;
    auto* label = new QLabel(FromUtf8(caption), parent);
    label->setObjectName(QString::fromUtf8(place.labelName));
    label->setGeometry(place.labelPosition.x(), place.labelPosition.y(), place.labelWidth, LabelHeight);
  };
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    addEdit(InputPlacements[i], FormInputs[i].defaultText, FormInputs[i].label);
  }
  for (std::size_t i = 0; i < FormResults.size(); ++i) addEdit(ResultPlacements[i], {}, FormResults[i].label);

  eReady = NewEditBox(ReadyText, this);
  eReady->setObjectName(QStringLiteral("eReady"));
  eReady->setGeometry(320, 496, 281, 21);

  bProcess = new QPushButton(QStringLiteral("Расчет"), this);
  bProcess->setObjectName(QStringLiteral("bProcess"));
  bProcess->setGeometry(320, 536, 75, 25);
  bProcess->setDefault(true);

  bClear = new QPushButton(QStringLiteral("Очистить"), this);
  bClear->setObjectName(QStringLiteral("bClear"));
  bClear->setGeometry(424, 536, 73, 25);

  bbExit = new QPushButton(QStringLiteral("Выход"), this);
  bbExit->setObjectName(QStringLiteral("bbExit"));
  bbExit->setGeometry(528, 536, 75, 25);
  bbExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  // Tab order: the buttons, then the inputs box by box, the results, and the status field.
  QWidget* const tabOrder[] = {bProcess, bClear, bbExit, eD1, eD2, eh, eBr, edz, eR1, eR2, eHH, eSS,   eDD,
                               eLambda,  eFREQ,  eEd,    eN,  eR,  eL, eId, eP,  eF,  eK1, eK2, eReady};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  for (QPushButton* button : {bProcess, bClear, bbExit}) button->installEventFilter(this);
  bProcess->setFocus();  // the first control in tab order has the focus when the window opens
}

}  // namespace kelvor
