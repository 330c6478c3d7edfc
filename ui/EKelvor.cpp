#include "ui/EKelvor.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <exception>
#include <string>

#include "calc/drive_calculation.h"
#include "calc/drive_parameters.h"
#include "ui/drive_sketch.h"
#include "ui/numeric_text.h"
#include "ui/window_look.h"

namespace kelvor {
namespace {

const QString kReadyText = QStringLiteral("Готов ...");
const QString kWaitText = QStringLiteral("Ждите ...");

// The thirteen inputs in the order Calculate reads them; the first text that is not a number is the one reported.
struct InputBinding {
  QLineEdit* TfmKelvor::*edit;
  long double DriveParameters::*field;
};
const InputBinding kInputs[] = {
    {&TfmKelvor::eD1, &DriveParameters::D1},         {&TfmKelvor::eD2, &DriveParameters::D2},
    {&TfmKelvor::eh, &DriveParameters::h},           {&TfmKelvor::eBr, &DriveParameters::Br},
    {&TfmKelvor::edz, &DriveParameters::dz},         {&TfmKelvor::eR1, &DriveParameters::R1},
    {&TfmKelvor::eR2, &DriveParameters::R2},         {&TfmKelvor::eHH, &DriveParameters::H},
    {&TfmKelvor::eSS, &DriveParameters::s},          {&TfmKelvor::eDD, &DriveParameters::D},
    {&TfmKelvor::eLambda, &DriveParameters::Lambda}, {&TfmKelvor::eFREQ, &DriveParameters::f},
    {&TfmKelvor::eEd, &DriveParameters::U},
};

// The eight results in the order Calculate writes them and both commands empty them.
struct ResultBinding {
  QLineEdit* TfmKelvor::*edit;
  long double DriveResults::*field;
};
const ResultBinding kResults[] = {
    {&TfmKelvor::eN, &DriveResults::N},   {&TfmKelvor::eR, &DriveResults::R},   {&TfmKelvor::eL, &DriveResults::L},
    {&TfmKelvor::eId, &DriveResults::I},  {&TfmKelvor::eP, &DriveResults::P},   {&TfmKelvor::eF, &DriveResults::F},
    {&TfmKelvor::eK1, &DriveResults::K1}, {&TfmKelvor::eK2, &DriveResults::K2},
};

// --- Layout. Positions and sizes in pixels, relative to the parent's client area. ---

struct GroupBoxRow {
  const char* name;
  QRect geometry;
  const char* title;
  QColor titleColor;  // invalid: the window's text colour
};
const GroupBoxRow kGroupBoxes[] = {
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
const LabelRow kLabels[] = {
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
    {"Label32", "GroupBox7", {8, 16, 232, 13}, "Дифф. соленоид состоит из двух одинаковых", LabelStyle::Plain},
    {"Label35", "GroupBox7", {8, 32, 242, 13}, "катушек со встречным направлением намотки,", LabelStyle::Plain},
    {"Label36", "GroupBox7", {8, 48, 224, 13}, "катушки включены в цепь последовательно", LabelStyle::Plain},
};

// An edit box (65 x 21) with its label to the right (13 pixels high).
struct EditRow {
  QLineEdit* TfmKelvor::*edit;
  const char* name;
  const char* parent;
  QPoint position;
  const char* text;
  const char* labelName;
  QPoint labelPosition;
  int labelWidth;
  const char* labelCaption;
};
const EditRow kEdits[] = {
    {&TfmKelvor::eD1, "eD1", "GroupBox3", {8, 32}, "0.004", "Label14", {80, 40}, 132, "Диаметр отверстия D1, м"},
    {&TfmKelvor::eD2, "eD2", "GroupBox3", {8, 56}, "0.009", "Label15", {80, 64}, 167,
     "Внешний диаметр магнита D2, м"},
    {&TfmKelvor::eh, "eh", "GroupBox3", {8, 80}, "0.003", "Label16", {80, 88}, 106, "Высота магнита h, м"},
    {&TfmKelvor::eBr, "eBr", "GroupBox3", {8, 104}, "0.9", "Label17", {80, 112}, 141,
     "Остаточная индукция Br, Тл"},
    {&TfmKelvor::edz, "edz", "GroupBox3", {8, 128}, "0", "Label30", {80, 136}, 169,
     "Сдвиг относительно центра dz, м"},
    {&TfmKelvor::eR1, "eR1", "GroupBox7", {8, 64}, "0.005", "Label18", {80, 72}, 128, "Внутренний радиус R1, м"},
    {&TfmKelvor::eR2, "eR2", "GroupBox7", {8, 88}, "0.01", "Label19", {80, 96}, 114, "Внешний радиус R2, м"},
    {&TfmKelvor::eHH, "eHH", "GroupBox7", {8, 112}, "0.005", "Label20", {80, 120}, 141,
     "Высота одной катушки H, м"},
    {&TfmKelvor::eSS, "eSS", "GroupBox7", {8, 136}, "0.001", "Label37", {80, 144}, 177,
     "Расстояние между катушками s, м"},
    {&TfmKelvor::eDD, "eDD", "GroupBox7", {8, 160}, "0.0001", "Label21", {80, 168}, 116, "Диаметр провода D, м"},
    {&TfmKelvor::eLambda, "eLambda", "GroupBox7", {8, 184}, "0.6", "Label22", {80, 192}, 152,
     "Фактор упаковки Lambda (<1)"},
    {&TfmKelvor::eFREQ, "eFREQ", "GroupBox4", {8, 16}, "0", "Label23", {80, 24}, 60, "Частота, Гц"},
    {&TfmKelvor::eEd, "eEd", "GroupBox4", {8, 40}, "1", "Label24", {80, 48}, 150, "Действующее напряжение, В"},
    {&TfmKelvor::eN, "eN", "GroupBox8", {8, 16}, "", "Label31", {80, 24}, 161, "Число витков (на одну катушку)"},
    {&TfmKelvor::eR, "eR", "GroupBox8", {8, 40}, "", "Label25", {80, 48}, 191,
     "Сопротивление дифф. соленоида, Ом"},
    {&TfmKelvor::eL, "eL", "GroupBox8", {8, 64}, "", "Label26", {80, 72}, 186,
     "Индуктивность дифф. соленоида, Гн"},
    {&TfmKelvor::eId, "eId", "GroupBox8", {8, 88}, "", "Label27", {80, 96}, 182,
     "Потребляемый действующий ток, А"},
    {&TfmKelvor::eP, "eP", "GroupBox8", {8, 112}, "", "Label28", {80, 120}, 148, "Потребляемая мощность, Вт"},
    {&TfmKelvor::eF, "eF", "GroupBox8", {8, 136}, "", "Label29", {80, 144}, 193,
     "Развиваемое действующее усилие, Н"},
    {&TfmKelvor::eK1, "eK1", "GroupBox8", {8, 160}, "", "Label34", {80, 168}, 149, "Усилие на единицу тока, Н/А"},
    {&TfmKelvor::eK2, "eK2", "GroupBox8", {8, 184}, "", "Label33", {80, 192}, 183,
     "Усилие на единицу мощности, Н/Вт"},
};
constexpr QSize kEditSize(65, 21);
constexpr int kLabelHeight = 13;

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
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfmKelvor::SetErrorPresenter(ErrorPresenter presenter) { errorPresenter_ = std::move(presenter); }

void TfmKelvor::bProcessClick() {
  // Every text is converted before anything is written, so a bad text leaves the whole window as it was.
  DriveParameters parameters;
  for (const InputBinding& input : kInputs) {
    parameters.*input.field = ParseNumber((this->*input.edit)->text().toStdString(), decimalSeparator_);
  }
  if (const auto brokenRule = ValidateParameters(parameters)) {
    eReady->setText(QString::fromUtf8(brokenRule->data(), static_cast<qsizetype>(brokenRule->size())));
    ClearResults();
    return;
  }
  eReady->setText(kWaitText);
  const DriveResults results = CalculateDrive(parameters);  // a fault leaves "Ждите ..." and the old results
  for (const ResultBinding& result : kResults) {
    (this->*result.edit)->setText(QString::fromStdString(FormatResult(results.*result.field, decimalSeparator_)));
  }
  eReady->setText(kReadyText);
}

void TfmKelvor::bClearClick() {
  ClearResults();
  eReady->setText(kReadyText);
}

void TfmKelvor::ClearResults() {
  for (const ResultBinding& result : kResults) (this->*result.edit)->clear();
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

  for (const GroupBoxRow& row : kGroupBoxes) {
    auto* box = new QGroupBox(QString::fromUtf8(row.title), this);
    box->setObjectName(QString::fromUtf8(row.name));
    box->setGeometry(row.geometry);
    if (row.titleColor.isValid()) SetTextColor(box, row.titleColor);
  }
  auto groupBox = [this](const char* name) { return findChild<QGroupBox*>(QString::fromUtf8(name)); };

  for (const LabelRow& row : kLabels) {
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

  for (const EditRow& row : kEdits) {
    QGroupBox* parent = groupBox(row.parent);
    auto* edit = new QLineEdit(QString::fromUtf8(row.text), parent);
    edit->setObjectName(QString::fromUtf8(row.name));
    edit->setGeometry(QRect(row.position, kEditSize));
    this->*row.edit = edit;
    auto* label = new QLabel(QString::fromUtf8(row.labelCaption), parent);
    label->setObjectName(QString::fromUtf8(row.labelName));
    label->setGeometry(row.labelPosition.x(), row.labelPosition.y(), row.labelWidth, kLabelHeight);
  }

  eReady = new QLineEdit(kReadyText, this);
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
  QWidget* const tabOrder[] = {bProcess, bClear, bbExit, eD1, eD2, eh,  eBr, edz, eR1, eR2,  eHH, eSS,   eDD,
                               eLambda,  eFREQ,  eEd,    eN,  eR,  eL,  eId, eP,  eF,  eK1,  eK2, eReady};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  bProcess->setFocus();  // the first control in tab order has the focus when the window opens
}

}  // namespace kelvor
